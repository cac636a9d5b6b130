# The compiler's help, in one place: every target of ours links tavlin_warnings, so a flag added
# here reaches all of them. Stricter checks (-Wshadow, -Wconversion) go into this list once the
# code builds clean with them.
option(TAVLIN_WERROR "Treat the compiler's warnings as errors (CI turns it on)" OFF)
add_library(tavlin_warnings INTERFACE)
target_compile_options(tavlin_warnings INTERFACE -Wall -Wextra)
if(TAVLIN_WERROR)
  target_compile_options(tavlin_warnings INTERFACE -Werror)
endif()
