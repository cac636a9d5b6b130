#!/usr/bin/env bash
# Installs the Debian packages that tavlin needs, only those missing, in one quiet step: one line,
# and apt's log only when it fails.
#   deps.sh run    what building and running tavlin need
#   deps.sh test   that, and what the tests and the benchmarks need
set -euo pipefail

run=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev qt6-base-dev qt6-svg-dev libgl-dev
  # Without it Qt runs a Wayland desktop through XWayland, where the panel cannot follow the tray.
  qt6-wayland
  git coreutils
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # The differential test compares the process table with what ps and lsof print.
  procps lsof util-linux passwd desktop-file-utils
  fonts-dejavu-core xvfb trayer xdotool dbus-daemon
  # The tour's pointer is tried with a window manager too.
  openbox
  # Leftovers of real programs: a headless browser with its helpers, a node server with workers.
  chromium nodejs
)
case ${1:-} in
  run) wanted=("${run[@]}") ;;
  test) wanted=("${run[@]}" "${test[@]}") ;;
  *) echo "usage: deps.sh run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "tavlin needs these packages: ${missing[*]}" >&2
    echo "Install them as root (apt-get install --no-install-recommends ${missing[*]}) or install sudo, then run this again." >&2
    exit 1
  fi
  as_root=(sudo)
  # Any password prompt comes now, not in the middle of the quiet part.
  sudo -v
fi

echo "Installing packages: ${missing[*]}" >&2
log=$(mktemp "${TMPDIR:-/tmp}/tavlin-apt.XXXXXX")
trap 'rm -f "$log"' EXIT
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
if ! { "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  echo "Installing failed; apt said:" >&2
  cat "$log" >&2
  exit 1
fi
