#!/usr/bin/env bash
# Drags files from another program (our own small drag source) onto vidud under Xvfb: a file
# dropped on the window is shown; a file dropped on the "Select Previous File" list joins it, and a
# double click there opens it; a directory dropped on the window opens the file dialog there.
# Screenshots stay in $VIDUD_E2E_SHOTS (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
dragsource=$2
source "$(dirname "$0")/session.sh"
e2e_begin pick_e2e import
source=""
cleanup_extra() { [[ -n "$source" ]] && kill "$source" 2>/dev/null; return 0; }
start_xvfb 1280x1024

mkdir -p "$work/files"
for name in first second third; do
  for i in $(seq 0 40); do printf '%s file, line %02d\n' "$name" "$i"; done > "$work/files/$name.txt"
done
first=$work/files/first.txt second=$work/files/second.txt third=$work/files/third.txt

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
  local from sx sy
  from=$(wait_window '^dragsource$' "$source")
  xdotool windowmove --sync "$from" 1100 860
  sleep 0.3
  read -r sx sy < <(centre "$from" 50)
  xdotool mousemove "$sx" "$sy" mousedown 1
  # Level with the target first, then straight to it, so that the way in crosses no buttons; the
  # pauses at the end let the target's answers, late on a busy machine, reach the source first.
  glide "$sx" "$sy" $(($2 + 350)) "$3"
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

start "$first"
xdotool windowmove --sync "$window" 20 20
sleep 0.5
wait_title "$window" "VIDUD : $first"

# A file dragged from another program onto the window is shown; the one before joins the history.
read -r x y < <(centre "$window" 50)
drag "$second" "$x" "$y"
wait_title "$window" "VIDUD : $second"
sleep 0.5
shot 01-second-dropped

# The pick dialog lists the history; a file dropped on its list joins it at the top.
press "$window" alt+f p
dialog=$(wait_window '^Select Previous File$')
shot 02-pick-dialog "$dialog"
read -r lx ly < <(centre "$dialog" 45)
drag "$third" "$lx" "$ly"
shot 03-pick-dropped "$dialog"
shot 04-desktop root

# The dropped file is the first item, 6 dialog units below the top of the dialog's 98: a double
# click on it opens it.
read -r _ dy _ dh < <(geometry "$dialog")
xdotool mousemove "$lx" "$((dy + dh * 6 / 98 + 7))" click --repeat 2 --delay 80 1
wait_title "$window" "VIDUD : $third"
wait_gone '^Select Previous File$'

# A directory dropped on the window opens the file dialog there; Esc leaves the file shown.
mkdir -p "$work/files/sub"
drag "$work/files/sub" "$x" "$y"
opendialog=$(wait_window '^Open File$')
shot 05-directory-dropped root
press "$opendialog" Escape
wait_gone '^Open File$'
wait_title "$window" "VIDUD : $third"

end_with_f3
echo "pick_e2e: all checks passed; screenshots in $shots"
