#!/usr/bin/env bash
# Runs an end-to-end script once more when it fails: a real X server and window timing on a shared
# machine sometimes miss a window that a second run finds. A skip (77) is not retried; a second
# failure fails the test, and both attempts' output stays in the log.
"$@"
status=$?
if [[ $status -ne 0 && $status -ne 77 ]]; then
  echo "retry.sh: first attempt failed with $status; running it once more"
  "$@"
  status=$?
fi
exit $status
