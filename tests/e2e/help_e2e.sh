#!/usr/bin/env bash
# Help in the real program under Xvfb: F1 shows general help, the Help menu shows keys help and the
# index, a link leads to another panel and Back returns, the product information box closes with
# OK, and a program without its library runs on without help. Screenshots stay in $VIDUD_E2E_SHOTS
# (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
for tool in Xvfb xdotool import convert; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ -f "$(dirname "$vidud")/vidud.hlp" ]] || { echo "FAIL: no vidud.hlp beside $vidud"; exit 1; }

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

file=$work/notes.txt
for i in $(seq 1 60); do printf 'note %02d: read-only viewing of a plain text file\n' "$i"; done > "$file"

window=""
start() {  # start PROGRAM ARGS...: runs it and waits for its main window
  "$@" &
  viewer=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --all --onlyvisible --pid "$viewer" --name '^VIDUD|^Tamrel' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window appeared"
  xdotool mousemove --window "$window" 200 200
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5
}
key() { xdotool key --window "$window" "$@"; }
# Keys typed into a window of Qt's own, which takes only real key presses: the pointer moves in
# (without a window manager the focus follows it) and the keys go through the X test extension.
type_into() {
  local w=$1
  shift
  xdotool mousemove --window "$w" 100 200
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.2
  xdotool key "$@"
}
find_window() {  # find_window TITLE-PATTERN: the visible window of the program with that title
  local w=""
  for _ in $(seq 50); do
    w=$(xdotool search --all --onlyvisible --pid "$viewer" --name "$1" 2>/dev/null | head -1 || true)
    [[ -n "$w" ]] && break
    sleep 0.1
  done
  echo "$w"
}
shot() {  # shot WINDOW NAME
  sleep 0.6
  import -window "$1" "$shots/$2.png"
}
# Whether two shots of the help window show the same page: the buttons above it are left out, since
# Back and Forward change with the way a page was reached.
# shot_after WINDOW NAME PREVIOUS: a shot once the page no longer looks like PREVIOUS (a busy machine
# may take a moment), or after three seconds.
shot_after() {
  for _ in $(seq 10); do
    shot "$1" "$2"
    same "$3" "$2" || return 0
    sleep 0.3
  done
}
same() {
  local a b
  a=$(convert "$shots/$1.png" -crop +0+45 +repage ppm:- | md5sum)
  b=$(convert "$shots/$2.png" -crop +0+45 +repage ppm:- | md5sum)
  [[ $a == "$b" ]]
}
visible() { [[ -n $(xdotool search --all --onlyvisible --pid "$viewer" --name "$1" 2>/dev/null || true) ]]; }
help_title='^Help for Tamrel ZOR for PM$'

start "$vidud" "$file"
shot "$window" 01-main

# F1 on a highlighted menu item, File's first item Open, before any help window is up: without a
# window manager, a help window that was active may take the keyboard back from an opening menu.
# Home highlights Open whatever the opening highlighted.
type_into "$window" alt+f
sleep 0.3
xdotool key Home
sleep 0.2
xdotool key F1
help=$(find_window "$help_title")
[[ -n "$help" ]] || fail "F1 on a menu item showed no help window"
shot "$help" 02-menu-item-open

type_into "$help" Escape
sleep 0.5
visible "$help_title" && fail "Esc did not close the help window"

type_into "$window" F1
[[ -n $(find_window "$help_title") ]] || fail "F1 did not bring the help window back"
shot_after "$help" 03-general-help 02-menu-item-open
same 02-menu-item-open 03-general-help && fail "F1 on a menu item showed general help, or F1 did not"

type_into "$window" alt+h k
shot_after "$help" 04-keys-help 03-general-help
same 03-general-help 04-keys-help && fail "keys help did not change the page"

type_into "$window" alt+h i
shot_after "$help" 05-index 04-keys-help
same 04-keys-help 05-index && fail "the index did not change the page"

# Back and forward in the help window itself.
type_into "$help" alt+Left
shot_after "$help" 06-back 05-index
same 04-keys-help 06-back || fail "Back did not return to keys help"
type_into "$help" alt+Right
shot_after "$help" 07-forward 06-back
same 05-index 07-forward || fail "Forward did not return to the index"

type_into "$help" Escape
sleep 0.5
visible "$help_title" && fail "Esc did not close the help window"

type_into "$window" alt+h p
about=$(find_window '^Product Information$')
[[ -n "$about" ]] || fail "no product information box"
shot "$about" 08-product-information
type_into "$about" Return
sleep 0.5
visible '^Product Information$' && fail "OK did not close the product information box"

# The program ends cleanly with its help window open.
type_into "$window" F1
[[ -n $(find_window "$help_title") ]] || fail "F1 did not bring the help window back"
xdotool mousemove --window "$window" 200 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.3

key F3 2>/dev/null || true
xdotool keyup F3 2>/dev/null || true  # F3 went with its window before its release; never let it repeat
wait "$viewer" || fail "the program ended with an error"
viewer=""

# Without its library the program starts and runs on; help does nothing.
bare=$work/bare
mkdir -p "$bare"
cp "$vidud" "$bare/vidud"
XDG_DATA_DIRS=$work/none start "$bare/vidud" "$file"
key F1
type_into "$window" alt+h g
sleep 1
visible '^Help for' && fail "help appeared without a library"
kill -0 "$viewer" || fail "the program without its library ended"
key F3 2>/dev/null || true
xdotool keyup F3 2>/dev/null || true  # F3 went with its window before its release; never let it repeat
wait "$viewer" || fail "the program without its library ended with an error"
viewer=""
echo "help_e2e: all checks passed; screenshots in $shots"
