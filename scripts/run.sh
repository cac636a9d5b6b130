#!/usr/bin/env bash
# Installs what building and running need when it is missing, builds tavlin quietly and runs it
# with the given arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" run
"$here/scripts/build.sh" "$here/build" -DTAVLIN_TESTS=OFF -DTAVLIN_BENCH=OFF
exec "$here/build/tavlin" "$@"
