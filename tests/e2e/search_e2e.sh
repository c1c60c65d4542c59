#!/usr/bin/env bash
# Searches a file in the real program under Xvfb: the search dialog, the result dialog over the
# highlighted row, F8 to the next hit, and "Target not found!" after the last one. Screenshots stay
# in $VIDUD_E2E_SHOTS (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin search_e2e import convert identify compare python3
start_xvfb 1280x1024

# 300 lines; "needle in the haystack" stands in lines 120 and 250 only. The matched text is what is
# lit, so it is long enough to make a long run of the text colour, and in line 120 it stands at the
# left, clear of the result dialog in the middle.
file=$work/haystack.txt
for i in $(seq 0 299); do
  case $i in
    120) printf 'needle in the haystack, line %04d: the one thing to find\n' "$i" ;;
    250) printf 'line %04d: a second needle in the haystack further down\n' "$i" ;;
    *) printf 'line %04d: the quick brown fox jumps over the lazy dog\n' "$i" ;;
  esac
done > "$file"

start "$file"
main=$window
shot 01-start
(($(longest_run 01-start) < 100)) || fail "a row looks highlighted before any search"

press "$main" alt+s s
dialog=$(wait_window '^Text Search$')
focus "$dialog"
xdotool type "needle in the haystack"
shot 02-search-dialog root
press "$dialog" Return

result=$(wait_window '^Search Result$')
shot 03-found root
shot 03-found-main
(($(longest_run 03-found-main) > 100)) || fail "the found row is not highlighted"
read -r _ _ result_w result_h < <(geometry "$result")
press "$result" Escape  # Stop
wait_gone '^Search Result$'
shot 04-stopped
(($(longest_run 04-stopped) > 100)) || fail "Stop took the highlight away"

press "$main" F8
result=$(wait_window '^Search Result$')
shot 05-next root
shot 05-next-main
differ 04-stopped 05-next-main || fail "F8 did not move to the next hit"
(($(longest_run 05-next-main) > 100)) || fail "the next hit is not highlighted"
press "$result" Escape
wait_gone '^Search Result$'

press "$main" F8
box=$(wait_window '^Search Result$')
read -r _ _ box_w box_h < <(geometry "$box")
[[ "$box_w $box_h" != "$result_w $result_h" ]] || fail "F8 after the last hit showed a result dialog, not the message"
shot 06-not-found root
press "$box" Return
wait_gone '^Search Result$'

end_with_f3
echo "search_e2e: all checks passed; screenshots in $shots"
