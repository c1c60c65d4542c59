#!/usr/bin/env bash
# Searches a file in the real program under Xvfb: the search dialog, the result dialog over the
# highlighted row, F8 to the next hit, and "Target not found!" after the last one. Screenshots stay
# in $VIDUD_E2E_SHOTS (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
for tool in Xvfb xdotool import convert python3; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/session.sh"
private_session

xvfb=""
viewer=""
cleanup() {
  [[ -n "$viewer" ]] && kill "$viewer" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  if [[ -z "${VIDUD_E2E_SHOTS:-}" ]]; then rm -rf "$work"; fi
}
trap cleanup EXIT
start_xvfb 1280x1024

fail() { echo "FAIL: $*"; exit 1; }

# 300 lines; "needle" stands in lines 120 and 250 only.
file=$work/haystack.txt
for i in $(seq 0 299); do
  case $i in
    120) printf 'line %04d: here lies the needle, the one thing to find\n' "$i" ;;
    250) printf 'line %04d: a second needle further down\n' "$i" ;;
    *) printf 'line %04d: the quick brown fox jumps over the lazy dog\n' "$i" ;;
  esac
done > "$file"

# The visible window of the program whose title matches, or nothing.
find_window() { xdotool search --all --onlyvisible --pid "$viewer" --name "$1" 2>/dev/null | head -1 || true; }
wait_window() {  # wait_window PATTERN: prints the window once it shows
  local w=""
  for _ in $(seq 100); do
    w=$(find_window "$1")
    [[ -n "$w" ]] && { echo "$w"; return; }
    sleep 0.1
  done
  fail "no window '$1' appeared"
}
wait_gone() {
  for _ in $(seq 100); do
    [[ -z $(find_window "$1") ]] && return
    sleep 0.1
  done
  fail "window '$1' did not go"
}
focus() {
  xdotool mousemove --window "$1" 20 20
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.3
}
shot() { sleep 0.6; import -window "$2" "$shots/$1.png"; }
# The longest horizontal run of the text colour (pale gray, CCCCCC) in an image: a highlighted row
# fills its character cells with that colour, plain text never makes a long run of it.
longest_run() {
  local size
  size=$(convert "$1" -format '%w %h' info:)
  convert "$1" -depth 8 rgb:- | python3 -c '
import sys
w, h = map(int, sys.argv[1:3])
data = sys.stdin.buffer.read()
best = 0
for y in range(h):
    run = 0
    row = data[y * w * 3:(y + 1) * w * 3]
    for x in range(w):
        if row[3 * x:3 * x + 3] == b"\xcc\xcc\xcc":
            run += 1
            best = max(best, run)
        else:
            run = 0
print(best)' $size
}

"$vidud" "$file" &
viewer=$!
main=$(wait_window '^VIDUD')
focus "$main"
sleep 1  # the rest of the file loads in the background
shot 01-start "$main"
(($(longest_run "$shots/01-start.png") < 100)) || fail "a row looks highlighted before any search"

# Keys go to the focused window as real input: synthetic events sent to a window are not typed.
key() {
  focus "$1"
  xdotool key "${@:2}"
}
key "$main" alt+s s
dialog=$(wait_window '^Text Search$')
focus "$dialog"
xdotool type needle
shot 02-search-dialog root
key "$dialog" Return

result=$(wait_window '^Search Result$')
shot 03-found root
shot 03-found-main "$main"
(($(longest_run "$shots/03-found-main.png") > 200)) || fail "the found row is not highlighted"
result_size=$(xdotool getwindowgeometry "$result" | sed -n 's/.*Geometry: //p')
key "$result" Escape  # Stop
wait_gone '^Search Result$'
shot 04-stopped "$main"
(($(longest_run "$shots/04-stopped.png") > 200)) || fail "Stop took the highlight away"

key "$main" F8
result=$(wait_window '^Search Result$')
shot 05-next root
shot 05-next-main "$main"
cmp -s "$shots/04-stopped.png" "$shots/05-next-main.png" && fail "F8 did not move to the next hit"
(($(longest_run "$shots/05-next-main.png") > 200)) || fail "the next hit is not highlighted"
key "$result" Escape
wait_gone '^Search Result$'

key "$main" F8
box=$(wait_window '^Search Result$')
box_size=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: //p')
[[ "$box_size" != "$result_size" ]] || fail "F8 after the last hit showed a result dialog, not the message"
shot 06-not-found root
key "$box" Return
wait_gone '^Search Result$'

key "$main" F3 2>/dev/null || true
xdotool keyup F3 2>/dev/null || true  # F3 went with its window before its release; never let it repeat
for _ in $(seq 50); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer" 2>/dev/null && fail "F3 did not end the program"
wait "$viewer" || fail "the program ended with an error"
viewer=""
echo "search_e2e: all checks passed; screenshots in $shots"
