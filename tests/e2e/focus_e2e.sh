#!/usr/bin/env bash
# Keys reach the view once its window has the focus, without a click: at a first start, and at a
# start that puts the window back where it was left.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin focus_e2e import compare
start_xvfb 1280x1024

file=$work/numbers.txt
for i in $(seq 0 299); do printf 'line %04d: the quick brown fox jumps over the lazy dog\n' "$i"; done > "$file"

start "$file"
wait_title "$window" "VIDUD : $file"
shot 01-first-start
xdotool key End
shot 02-first-end
differ 01-first-start 02-first-end || fail "End did nothing at the first start"
end_with_f3
[[ -s $XDG_CONFIG_HOME/vidud/profile ]] || fail "no profile was saved"

start "$file"  # named on the command line, the file opens at its top again, in the place kept
wait_title "$window" "VIDUD : $file"
shot 03-restored
xdotool key End
shot 04-restored-end
differ 03-restored 04-restored-end || fail "End did nothing after the window place was restored"
end_with_f3
echo "focus_e2e: all checks passed; screenshots in $shots"
