#!/usr/bin/env bash
# Installs what is missing, builds tavlin and runs it with the given arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build" -DTAVLIN_TESTS=OFF -DTAVLIN_BENCH=OFF >&2
exec "$here/build/tavlin" "$@"
