# The compiler's help, in one place: every target of ours links tavlin_warnings, so a flag added
# here reaches all of them. -Wshadow catches an inner name hiding an outer one, -Wconversion a
# value silently narrowed (in C++ it leaves signed-unsigned mixes to -Wsign-conversion).
option(TAVLIN_WERROR "Treat the compiler's warnings as errors (CI turns it on)" OFF)
add_library(tavlin_warnings INTERFACE)
target_compile_options(tavlin_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion)
if(TAVLIN_WERROR)
  target_compile_options(tavlin_warnings INTERFACE -Werror)
endif()
