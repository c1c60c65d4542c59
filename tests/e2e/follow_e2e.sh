#!/usr/bin/env bash
# Follow in the real program: a shell loop appends lines to the file shown; with File > Follow on
# (chosen with the keys), each new line shows in the window within a second. The row where it shows
# is selected with a triple click and copied, and xclip reads it back.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin follow_e2e xclip import convert identify python3
start_xvfb 1280x1024

file=$work/grows.log
printf 'LINE 0001 START\nLINE 0002 START\nLINE 0003 START\n' > "$file"
appender=""
cleanup_extra() { if [[ -n "$appender" ]]; then kill "$appender" 2>/dev/null || true; fi; }

start "$file"
shot 01-start
read -r top height < <(rows 01-start) || true
[[ -n "${height:-}" && "$top" != none ]] || fail "no rows of text found in the window"
read -r wx wy _ _ < <(geometry "$window")
row_y() { echo $((wy + top + height * $1 + height / 3)); }

press "$window" alt+f l  # File > Follow

# Another process writes on: a line every 0.4 s.
(for i in $(seq 4 12); do sleep 0.4; printf 'LINE %04d ADDED\n' "$i" >> "$file"; done) &
appender=$!

# copy_row N: the text of row N, selected with a triple click and copied with Ctrl+C.
copy_row() {
  focus "$window"
  xdotool mousemove $((wx + 3)) "$(row_y "$1")" click --repeat 3 --delay 80 1
  xdotool key ctrl+c
  xclip -o -selection clipboard 2>/dev/null || true
}

for line in 4 6; do
  for _ in $(seq 100); do
    grep -q "^LINE $(printf %04d "$line") ADDED$" "$file" && break
    sleep 0.05
  done
  sleep 1
  got=$(copy_row $((line - 1)))
  [[ "$got" == "LINE $(printf %04d "$line") ADDED" ]] || fail "a second after line $line was written, its row shows '$got'"
done
shot 02-followed

wait "$appender" || true
appender=""
end_with_f3
echo "follow_e2e: all checks passed; screenshots in $shots"
