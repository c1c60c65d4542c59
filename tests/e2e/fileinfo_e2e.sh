#!/usr/bin/env bash
# Starts vidud under Xvfb on a text file and on a program, opens "File Info ..." from the menu bar
# with the keyboard each time, photographs the dialog, checks that it shows different things for
# the two files, and closes it with Enter (OK) and with Esc. Screenshots stay in $VIDUD_E2E_SHOTS
# (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
for tool in Xvfb xdotool import compare; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/session.sh"
private_session
export LC_ALL=C TZ=UTC0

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

window=""
start() {
  "$vidud" "$@" &
  viewer=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --all --onlyvisible --pid "$viewer" --name '^VIDUD' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window appeared"
  xdotool mousemove --window "$window" 200 200
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5
}
stop() {
  xdotool key --window "$window" F3 2>/dev/null || true
  xdotool keyup F3 2>/dev/null || true  # F3 went with its window before its release; never let it repeat
  for _ in $(seq 50); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
  wait "$viewer" || fail "the program ended with an error"
  viewer=""
}

dialog=""
open_info() {  # opens File > File Info ... and waits for the dialog; a busy machine may miss a key
  dialog=""
  for _ in 1 2 3; do
    xdotool key --window "$window" Escape
    xdotool key --window "$window" alt+f
    sleep 0.5  # the menu takes its keys once it is shown
    xdotool key --window "$window" i
    for _ in $(seq 30); do
      dialog=$(xdotool search --all --onlyvisible --pid "$viewer" --name '^File Information$' 2>/dev/null | head -1 || true)
      [[ -n "$dialog" ]] && break 2
      sleep 0.1
    done
  done
  [[ -n "$dialog" ]] || fail "File Info ... showed no dialog"
  xdotool mousemove --window "$dialog" 5 5
  sleep 0.6
}
closes_with() {  # closes_with KEY: the dialog is gone after KEY
  xdotool key --window "$dialog" "$1" 2>/dev/null || true
  xdotool keyup "$1" 2>/dev/null || true  # the key went with the dialog before its release; never let it repeat
  for _ in $(seq 30); do
    xdotool search --all --onlyvisible --pid "$viewer" --name '^File Information$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "$1 did not close the dialog"
}

text=$work/notes.txt
printf 'Some notes\nabout nothing\n' > "$text"
touch -d '2001-02-03 04:05:00' "$text"
program=$work/vidud-copy
cp "$vidud" "$program"

start "$text"
open_info
import -window "$dialog" "$shots/01-text-file.png"
closes_with Return
xdotool mousemove --window "$window" 200 200
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
open_info  # it opens again, as often as asked
closes_with Escape
stop

start "$program"
open_info
import -window "$dialog" "$shots/02-program.png"
closes_with Return
stop

[[ $(compare -metric AE "$shots/01-text-file.png" "$shots/02-program.png" null: 2>&1 || true) != 0 ]] ||
  fail "the dialog looks the same for a text file and a program"
echo "fileinfo_e2e: all checks passed; screenshots in $shots"
