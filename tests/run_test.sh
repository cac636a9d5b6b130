#!/usr/bin/env bash
# Runs one test program for ctest. A test that skipped counts as skipped only when its program
# then ended cleanly: a skip followed by a failure at exit (a sanitizer's report, say) fails.
log=$(mktemp "${TMPDIR:-/tmp}/tavlin-test.XXXXXX")
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
cat "$log"
if [[ $status -eq 0 ]] && grep -q '^\[  SKIPPED \]' "$log"; then echo "tavlin-test: skipped cleanly"; fi
exit "$status"
