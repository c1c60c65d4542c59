#!/usr/bin/env bash
# Drags files from another program (our own small drag source) onto vidud under Xvfb: a file
# dropped on the window is shown; a file dropped on the "Select Previous File" list joins it, and a
# double click there opens it; a directory dropped on the window opens the file dialog there.
# Screenshots stay in $VIDUD_E2E_SHOTS (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
dragsource=$2
for tool in Xvfb xdotool import xdpyinfo; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/session.sh"
private_session

xvfb=""
viewer=""
source=""
cleanup() {
  [[ -n "$source" ]] && kill "$source" 2>/dev/null || true
  [[ -n "$viewer" ]] && kill "$viewer" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  if [[ -z "${VIDUD_E2E_SHOTS:-}" ]]; then rm -rf "$work"; fi
}
trap cleanup EXIT

start_xvfb 1280x1024

fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/files"
for name in first second third; do
  for i in $(seq 0 40); do printf '%s file, line %02d\n' "$name" "$i"; done > "$work/files/$name.txt"
done
first=$work/files/first.txt second=$work/files/second.txt third=$work/files/third.txt

wait_window() {  # wait_window PATTERN [PID]: the id of the visible window whose name matches
  local found=""
  for _ in $(seq 100); do
    if [[ -n "${2:-}" ]]; then
      found=$(xdotool search --all --onlyvisible --pid "$2" --name "$1" 2>/dev/null | head -1 || true)
    else
      found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    fi
    [[ -n "$found" ]] && break
    sleep 0.1
  done
  echo "$found"
}
wait_title() {  # wait_title WINDOW TEXT
  for _ in $(seq 50); do
    [[ $(xdotool getwindowname "$1" 2>/dev/null) == "$2" ]] && return 0
    sleep 0.1
  done
  fail "title is '$(xdotool getwindowname "$1")', not '$2'"
}
centre() {  # centre WINDOW FRACTION_DOWN: x and y of a point of the window, halfway across
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + WIDTH / 2)) $((Y + HEIGHT * $2 / 100))"
}

glide() {  # glide X0 Y0 X1 Y1: the pointer in eight steps
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * step / 8)) $(($2 + ($4 - $2) * step / 8))
    sleep 0.1
  done
}

# drag FILE X Y: a new drag source with FILE, dragged from with the left button and let go at X, Y.
drag() {
  "$dragsource" "$1" >"$work/source.out" &
  source=$!
  local from
  from=$(wait_window '^dragsource$' "$source")
  [[ -n "$from" ]] || fail "the drag source did not appear"
  xdotool windowmove --sync "$from" 1100 860
  sleep 0.3
  xdotool mousemove 1180 920 mousedown 1
  # Level with the target first, then straight to it, so that the way in crosses no buttons; the
  # pauses at the end let the target's answers, late on a busy machine, reach the source first.
  glide 1180 920 $(($2 + 350)) "$3"
  glide $(($2 + 350)) "$3" "$2" "$3"
  xdotool mousemove $(($2 + 2)) "$3"
  sleep 0.4
  xdotool mousemove "$2" "$3"
  sleep 0.6
  xdotool mouseup 1
  for _ in $(seq 50); do grep -q '^drop:' "$work/source.out" && break; sleep 0.1; done
  kill "$source" 2>/dev/null || true
  wait "$source" 2>/dev/null || true
  source=""
  grep -q '^drop: copy$' "$work/source.out" || fail "the source was told '$(cat "$work/source.out")' for $1"
}

"$vidud" "$first" &
viewer=$!
window=$(wait_window '^VIDUD' "$viewer")
[[ -n "$window" ]] || fail "no window appeared"
xdotool windowmove --sync "$window" 20 20
sleep 0.5
wait_title "$window" "VIDUD : $first"

# A file dragged from another program onto the window is shown; the one before joins the history.
read -r x y < <(centre "$window" 50)
drag "$second" "$x" "$y"
wait_title "$window" "VIDUD : $second"
sleep 0.5
import -window "$window" "$shots/01-second-dropped.png"

# The pick dialog lists the history; a file dropped on its list joins it at the top.
xdotool mousemove "$x" "$y"
xdotool windowfocus --sync "$window" 2>/dev/null || true
dialog=""
for _ in 1 2 3; do  # a busy machine may miss a key
  xdotool key --window "$window" alt+f
  sleep 0.5  # the menu takes its keys once it is shown
  xdotool key --window "$window" p
  dialog=$(wait_window '^Select Previous File$' "$viewer")
  [[ -n "$dialog" ]] && break
  xdotool key --window "$window" Escape
done
[[ -n "$dialog" ]] || fail "the pick dialog did not open"
sleep 0.5
import -window "$dialog" "$shots/02-pick-dialog.png"
read -r lx ly < <(centre "$dialog" 45)
drag "$third" "$lx" "$ly"
sleep 0.5
import -window "$dialog" "$shots/03-pick-dropped.png"
import -window root "$shots/04-desktop.png"

# The dropped file is the first item, 6 dialog units below the top of the dialog's 98: a double
# click on it opens it.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove "$lx" "$((Y + HEIGHT * 6 / 98 + 7))" click --repeat 2 --delay 80 1
wait_title "$window" "VIDUD : $third"
xdotool search --all --onlyvisible --pid "$viewer" --name '^Select Previous File$' >/dev/null 2>&1 &&
  fail "the pick dialog stayed open"

# A directory dropped on the window opens the file dialog there; Esc leaves the file shown.
mkdir -p "$work/files/sub"
drag "$work/files/sub" "$x" "$y"
opendialog=$(wait_window '^Open File$' "$viewer")
[[ -n "$opendialog" ]] || fail "a dropped directory did not open the file dialog"
sleep 0.5
import -window root "$shots/05-directory-dropped.png"
xdotool key Escape  # to the modal dialog, which has the focus
sleep 0.5
wait_title "$window" "VIDUD : $third"

xdotool key --window "$window" F3 2>/dev/null || true
xdotool keyup F3 2>/dev/null || true  # F3 went with its window before its release; never let it repeat
for _ in $(seq 50); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
wait "$viewer" || fail "the program ended with an error"
viewer=""
echo "pick_e2e: all checks passed; screenshots in $shots"
exit 0
