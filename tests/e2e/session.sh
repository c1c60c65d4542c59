# shellcheck shell=bash
# Sourced by the end-to-end scripts: the one place for what they share.
#
# Every script runs in one of two desktops, chosen by VIDUD_E2E_WM: "openbox" (a small window
# manager, as a person has) or "none" (the bare X server, where focus follows the pointer). Keys go
# through the X server's test extension to the focused window, as a keyboard's do; never to a window
# by id, which sends synthetic events that Qt treats differently.

e2e_wm=${VIDUD_E2E_WM:-none}
xvfb="" openbox="" viewer="" window="" work=""

# e2e_begin NAME TOOL...: skips the test (status 77) when a tool is missing, then makes a private
# session: a temporary folder $work, the screenshot folder $shots ($VIDUD_E2E_SHOTS when set) and a
# home, configuration and runtime folder of the test's own, so that no user's settings are read or
# changed; Qt uses the X server, never the headless platform of the unit tests. Everything the
# script started ends when it exits; a function `cleanup_extra`, when the script defines one, runs
# first.
e2e_begin() {
  e2e_name=$1
  shift
  case $e2e_wm in
    none) ;;
    openbox) set -- "$@" openbox ;;
    *) echo "FAIL: VIDUD_E2E_WM is '$e2e_wm', not 'openbox' or 'none'" >&2; exit 1 ;;
  esac
  local tool
  for tool in Xvfb xdotool xprop xwininfo "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  work=$(mktemp -d)
  shots=${VIDUD_E2E_SHOTS:-$work/shots}
  mkdir -p "$shots"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  # Under set -e: nothing here may fail, or the test's status would be that of the clean-up.
  if declare -F cleanup_extra >/dev/null; then cleanup_extra || true; fi
  if [[ -n "$viewer" ]]; then kill -KILL "$viewer" 2>/dev/null || true; fi
  if [[ -n "$openbox" ]]; then kill "$openbox" 2>/dev/null || true; fi
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  if [[ -z "${VIDUD_E2E_SHOTS:-}" ]]; then rm -rf "$work"; fi
  return 0
}

# fail MESSAGE: ends the test with MESSAGE and the program's last complaints. It writes to stderr,
# so that a failure inside $(...) is not taken for a result: the assignment fails and so does the
# script.
fail() {
  echo "FAIL ($e2e_name, window manager: $e2e_wm): $*" >&2
  if [[ -s $work/err ]]; then
    echo "the program's stderr:" >&2
    tail -5 "$work/err" >&2
  fi
  exit 1
}

# start_xvfb WIDTHxHEIGHT starts a virtual X server, sets $xvfb to its process and exports DISPLAY
# once it takes connections; with a window manager it starts that too and waits until it manages
# the screen. The server picks a free display number itself and tells it, so that no other X server
# on the machine, running or just ending, can take ours.
start_xvfb() {
  local told n=""
  told=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$told" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    n=$(head -1 "$told" 2>/dev/null || true)
    [[ -n "$n" ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$told"
  [[ -n "$n" ]] || fail "Xvfb did not start"
  export DISPLAY=:$n
  # A server whose last client leaves resets and refuses connections meanwhile, which a program
  # starting just then would take for a dead display; this client stays until the server ends.
  xprop -root -spy >/dev/null 2>&1 &
  if [[ $e2e_wm == openbox ]]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    openbox=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$openbox" 2>/dev/null || break
      sleep 0.05
    done
    fail "openbox did not take the screen: $(cat "$work/openbox.log")"
  fi
}

# launch ARGS...: runs $vidud with ARGS in the background as $viewer; its output goes to $work/out
# and $work/err.
# The script that sources this file sets vidud.
# shellcheck disable=SC2154
launch() {
  "$vidud" "$@" >"$work/out" 2>"$work/err" &
  viewer=$!
}

# find_window PATTERN [PID]: the visible window of $viewer (or PID) whose title matches, or nothing.
find_window() {
  xdotool search --all --onlyvisible --pid "${2:-$viewer}" --name "$1" 2>/dev/null | head -1 || true
}

# wait_window PATTERN [PID]: prints the window once it shows; fails after 15 s or when the program
# ends first.
wait_window() {
  local w pid=${2:-$viewer}
  for _ in $(seq 150); do
    w=$(find_window "$1" "$pid")
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    kill -0 "$pid" 2>/dev/null || fail "the program ended before a window '$1' showed"
    sleep 0.1
  done
  fail "no window '$1' appeared"
}

# wait_gone PATTERN: returns once no visible window of $viewer matches; fails after 10 s.
wait_gone() {
  for _ in $(seq 100); do
    [[ -z $(find_window "$1") ]] && return 0
    sleep 0.1
  done
  fail "the window '$1' did not go"
}

# wait_title WINDOW TEXT: returns once the window's title is TEXT; fails after 10 s.
wait_title() {
  for _ in $(seq 100); do
    [[ $(xdotool getwindowname "$1" 2>/dev/null) == "$2" ]] && return 0
    sleep 0.1
  done
  fail "the title is '$(xdotool getwindowname "$1" 2>/dev/null)', not '$2'"
}

# focus WINDOW: gives WINDOW the keyboard as a person would, and returns once the X server says it
# has it. Without a window manager the pointer moves in (focus follows it); openbox activates it.
focus() {
  if [[ $e2e_wm == openbox ]]; then
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  else
    xdotool mousemove --window "$1" 20 40
    xdotool windowfocus --sync "$1" 2>/dev/null || true
  fi
  for _ in $(seq 50); do
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "the window '$(xdotool getwindowname "$1" 2>/dev/null)' did not get the focus"
}

# press WINDOW KEY...: the keys typed into WINDOW, focused first.
press() {
  focus "$1"
  shift
  xdotool key "$@"
}

# start ARGS...: launches $vidud with ARGS, waits for its main window ($window) and focuses it.
start() {
  launch "$@"
  window=$(wait_window '^VIDUD|^Tamrel')
  focus "$window"
}

# end_with_f3 [WINDOW]: F3 in the main window; the program must end, with status 0.
# WINDOW is optional, so most calls pass no argument.
# shellcheck disable=SC2120
end_with_f3() {
  local status=0
  focus "${1:-$window}"
  xdotool key F3 2>/dev/null || true
  # F3 may take its window away before its release is sent: release it in any case, so that no
  # key stays down in the server and repeats into the next program.
  xdotool keyup F3 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$viewer" 2>/dev/null && fail "F3 did not end the program"
  wait "$viewer" || status=$?
  viewer=""
  [[ $status == 0 ]] || fail "F3 ended the program with status $status"
}

# shot NAME [WINDOW]: the image of WINDOW ($window by default; "root" is the whole screen) once the
# view has settled, as $shots/NAME.png: two images in a row the same. A loaded machine may paint, or
# show what the loader has found, a good while after the keys; a blinking text cursor never
# settles, so after 4 s the last image is taken as it is.
shot() {
  local target="$shots/$1.png" before="$work/shot-before.png"
  sleep 0.3
  import -window "${2:-$window}" "$before"
  for _ in $(seq 13); do
    sleep 0.3
    import -window "${2:-$window}" "$target"
    [[ $(compare -metric AE "$before" "$target" null: 2>&1 || true) == 0 ]] && return 0
    mv "$target" "$before"
  done
  mv "$before" "$target"
}

# differ A B: whether the shots A and B differ in any pixel.
differ() { [[ $(compare -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1 || true) != 0 ]]; }

# geometry WINDOW: "X Y WIDTH HEIGHT" of the window's inside on the screen. xwininfo, since
# xdotool's getwindowgeometry counts a window manager's frame in twice.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# centre WINDOW PERCENT_DOWN: x and y on the screen of a point halfway across the window.
centre() {
  local x y w h
  read -r x y w h < <(geometry "$1")
  echo "$((x + w / 2)) $((y + h * $2 / 100))"
}

# longest_run NAME: the longest horizontal run of the text colour (pale gray, CCCCCC) in the shot
# NAME. A highlighted row fills its character cells with that colour; plain text never makes a long
# run of it.
longest_run() {
  local width
  width=$(identify -format '%w' "$shots/$1.png")
  convert "$shots/$1.png" -fill black +opaque '#cccccc' -fill white -opaque '#cccccc' -depth 8 gray:- |
    python3 -c '
import re, sys
w = int(sys.argv[1])
data = sys.stdin.buffer.read()
print(max((len(run) for y in range(0, len(data), w) for run in re.findall(rb"\xff+", data[y:y + w])), default=0))' "$width"
}

# rows NAME: "TOP HEIGHT" of the text rows in the shot NAME, in pixels from the window's top: where
# the first row's ink (the text colour, CCCCCC) starts, and how far the second row's starts below
# (the shown file has at least three rows). Capitals and digits only make every row's ink start
# at the same height in its band.
rows() {
  local width
  width=$(identify -format '%w' "$shots/$1.png")
  convert "$shots/$1.png" -fill black +opaque '#cccccc' -fill white -opaque '#cccccc' -depth 8 gray:- |
    python3 -c '
import sys
w = int(sys.argv[1])
data = sys.stdin.buffer.read()
inked = [b"\xff" in data[y:y + w] for y in range(0, len(data), w)]
starts = [y for y in range(1, len(inked)) if inked[y] and not inked[y - 1]]
# The menu bar may hold a stray pixel of the colour: the rows are the first three starts evenly apart.
found = [(a, b - a) for a, b, c in zip(starts, starts[1:], starts[2:]) if b - a == c - b]
print(*found[0]) if found else print("none")' "$width"
}
