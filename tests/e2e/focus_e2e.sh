#!/usr/bin/env bash
# Without a window manager, keys reach the view once its window has the focus, without a click: at a
# first start, and at a start that puts the window back where it was left.
set -euo pipefail
vidud=$1
for tool in Xvfb xdotool import compare; do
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

file=$work/numbers.txt
for i in $(seq 0 299); do printf 'line %04d: the quick brown fox jumps over the lazy dog\n' "$i"; done > "$file"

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
  sleep 1
  # No window manager: the pointer goes in and the window gets the focus; nothing is clicked.
  xdotool mousemove --window "$window" 200 200
  xdotool windowfocus --sync "$window"
  sleep 0.3
}
shot() {  # shot NAME: the window's image after the view has settled
  sleep 0.6
  import -window "$window" "$shots/$1.png"
}
differ() { [[ $(compare -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1 || true) != 0 ]]; }
stop() {
  xdotool key F3
  for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$viewer" 2>/dev/null && fail "F3 did not end the viewer ($1)"
  wait "$viewer" || true
  viewer=""
}

start "$file"
shot 01-first-start
xdotool key End
shot 02-first-end
differ 01-first-start 02-first-end || fail "End did nothing at the first start"
stop "first start"
[[ -s $XDG_CONFIG_HOME/vidud/profile ]] || fail "no profile was saved"

start "$file"  # named on the command line, the file opens at its top again
shot 03-restored
xdotool key End
shot 04-restored-end
differ 03-restored 04-restored-end || fail "End did nothing after the window place was restored"
stop "restored start"
echo "focus_e2e: all checks passed; screenshots in $shots"
