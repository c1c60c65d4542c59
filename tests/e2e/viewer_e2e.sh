#!/usr/bin/env bash
# Starts vidud on a file under Xvfb, reads its window, moves through the file with keys, switches
# to hex and to an EBCDIC code page, ends it with F3, and checks that the next start without
# arguments shows the file exactly as it was left. Screenshots stay in $VIDUD_E2E_SHOTS (or a
# temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin viewer_e2e import compare
start_xvfb 1280x1024

file=$work/numbers.txt
for i in $(seq 0 299); do printf 'line %04d: the quick brown fox jumps over the lazy dog\r\n' "$i"; done > "$file"
printf '\xc8\x85\x93\x93\x96\x6b\x40\xe6\x96\x99\x93\x84\x5a\r\n' >> "$file"  # "Hello, World!" in EBCDIC

key() { press "$window" "$@"; }

start "$file"
wait_title "$window" "VIDUD : $file"
# The scroll bars take the whole file's extent at the load timer's first tick (a second) when the
# loader was not done by the first paint, as on a busy machine; every later shot is compared with
# this one.
sleep 1.2
shot 01-start
key Next
shot 02-pgdn
differ 01-start 02-pgdn || fail "PgDn did not move the view"
key End
shot 03-end
differ 02-pgdn 03-end || fail "End did not move the view"
key Home
shot 04-home
differ 01-start 04-home && fail "Home did not return to the first page"
key Down Down Down
shot 05-down
differ 04-home 05-down || fail "Down did not scroll"

key alt+o h
shot 06-hex
differ 05-down 06-hex || fail "hex mode did not change the view"
key alt+o h  # back to text, at the top
key End
key alt+o p a u
shot 07-cp437
key alt+o p e u
shot 08-cp037
differ 07-cp437 08-cp037 || fail "the EBCDIC code page did not change the view"
key Up Up
shot 09-left
end_with_f3
profile=$XDG_CONFIG_HOME/vidud/profile
for record in Settings Filelist Window; do
  grep -q "^$record=" "$profile" || fail "the profile lacks $record"
done

start
wait_title "$window" "VIDUD : $file"
shot 10-restart
differ 09-left 10-restart && fail "the restart does not show the file as it was left"

# The display goes away under the viewer, as at logout: what changed since the start (the code
# page, 437 again instead of 037) is kept all the same.
key alt+o p a u
shot 11-before-display-lost
differ 10-restart 11-before-display-lost || fail "code page 437 did not change the view"
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=""
for _ in $(seq 50); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer" 2>/dev/null && fail "the program ran on without its display"
wait "$viewer" 2>/dev/null || true
viewer=""
start_xvfb 1280x1024
start
shot 12-after-display-lost
differ 11-before-display-lost 12-after-display-lost && fail "the place was lost with the display"
end_with_f3
echo "viewer_e2e: all checks passed; screenshots in $shots"
