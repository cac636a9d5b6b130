#!/usr/bin/env bash
# Configures and builds tavlin into a build folder: build.sh FOLDER [cmake options...]
# One line while it builds (with ninja's count on a terminal); everything else goes to
# FOLDER/build.log, which is shown when the build fails. CMAKE_BUILD_PARALLEL_LEVEL, when set,
# says how many jobs run at once; every core otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$1; shift
mkdir -p "$folder"
log=$folder/build.log
: >"$log"
step="Building tavlin in $folder"

# Keeps the build's output in the log; on a terminal, shows ninja's count at the end of the line.
record() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ -t 2 && $line =~ ^\[([0-9]+/[0-9]+)\]\  ]]; then printf '\r%s: %s' "$step" "${BASH_REMATCH[1]}" >&2; fi
  done
}

if [[ -t 2 ]]; then printf '%s' "$step" >&2; else printf '%s\n' "$step" >&2; fi
if ! {
  cmake -S "$here" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
    cmake --build "$folder" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
} 2>&1 | record; then
  [[ -t 2 ]] && printf '\n' >&2
  # Ninja's progress lines only name each step; what failed and why is in the rest.
  echo "The build failed; its log ($log) without the progress lines:" >&2
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
  exit 1
fi
if [[ -t 2 ]]; then printf '\r%s: done\033[K\n' "$step" >&2; fi
