#!/usr/bin/env bash
# Files from other systems in the real program under Xvfb, each compared with the same text shown
# the plain way: a file written by `iconv -t IBM037` under code page 037 (and in hex mode, where its
# offsets and hex digits must be drawn as under UTF-8); 80-byte records without line ends under
# Options > Records > Fixed length 80; a UTF-16LE file with a byte-order mark. Screenshots stay in
# $VIDUD_E2E_SHOTS (or a temporary folder).
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin hostfiles_e2e import compare convert iconv
start_xvfb 1280x1024

# The view's text area of a shot (the menu bar included, the scroll bars left out), or its left
# WIDTH pixels.
text_area() {  # text_area SHOT OUT [WIDTH]
  local w h
  read -r w h < <(identify -format '%w %h' "$shots/$1.png")
  convert "$shots/$1.png" -crop "${3:-$((w - 40))}x$((h - 40))+0+0" +repage "$work/$2.png"
}
same_text() {  # same_text A B [WIDTH]: the text areas of shots A and B are the same
  text_area "$1" a "${3:-}"
  text_area "$2" b "${3:-}"
  [[ $(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true) == 0 ]]
}
fresh_profile() { rm -rf "$XDG_CONFIG_HOME/vidud"; }
title() { xdotool getwindowname "$window"; }

# 1. EBCDIC text from iconv, its lines ended by the EBCDIC LF (0x25).
plain=$work/host-plain.txt
for i in $(seq 1 30); do printf 'HELLO FROM THE HOST, LINE %d\n' "$i"; done > "$plain"
host=$work/host.txt
iconv -f ASCII -t IBM037 "$plain" > "$host"
[[ $(tr -cd '\n' < "$host" | wc -c) == 0 ]] || fail "iconv left an ASCII line end in the EBCDIC file"

start "$plain"
shot 01-plain
end_with_f3
fresh_profile

start "$host"
shot 02-host-utf8
press "$window" alt+o p e u  # Options > CodePage > EBCDIC > 037
shot 03-host-037
same_text 01-plain 03-host-037 || fail "the EBCDIC file under 037 does not show the lines of its text"
press "$window" alt+o h  # hex mode, under 037
shot 04-hex-037
press "$window" alt+o p a 8  # the same rows under UTF-8
shot 05-hex-utf8
# The offsets and hex digits end at column 60: 300 pixels are well inside them at any cell width
# this font has here.
same_text 04-hex-037 05-hex-utf8 300 || fail "under 037 the offsets and hex digits are not drawn as under UTF-8"
differ 04-hex-037 05-hex-utf8 || fail "the character column does not follow the code page"
end_with_f3
fresh_profile

# 2. 80-byte records without line ends, and the same records each on a line of its own.
records=$work/lrecl80.dat
lines=$work/lrecl80.txt
: > "$records"
: > "$lines"
for i in $(seq 1 25); do
  printf '%-80s' "RECORD $i OF A CARD-IMAGE FILE" >> "$records"
  printf '%-80s\n' "RECORD $i OF A CARD-IMAGE FILE" >> "$lines"
done
start "$lines"
shot 06-lines
end_with_f3
fresh_profile

start "$records"
shot 07-records-as-one-line
press "$window" alt+o r f
dialog=$(wait_window '^Fixed Length$')
focus "$dialog"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 50 "80"
xdotool key Return
wait_gone '^Fixed Length$'
wait_title "$window" "VIDUD : $records (Fixed length 80)"
focus "$window"
shot 08-records-fixed-80
same_text 06-lines 08-records-fixed-80 || fail "Fixed length 80 does not show one record a row"
differ 07-records-as-one-line 08-records-fixed-80 || fail "the records were one row already"
end_with_f3
fresh_profile

# 3. UTF-16LE with a byte-order mark, beside the same text in UTF-8 with its mark.
utf8=$work/unicode-utf8.txt
for i in $(seq 1 20); do printf 'café Ünïcode line %d — text\n' "$i"; done | sed '1s/^/\xEF\xBB\xBF/' > "$utf8"
utf16=$work/unicode-utf16.txt
iconv -f UTF-8 -t UTF-16LE "$utf8" > "$utf16"
[[ $(head -c 2 "$utf16" | od -An -tx1 | tr -d ' ') == fffe ]] || fail "the UTF-16 file has no byte-order mark"
start "$utf8"
shot 09-utf8
end_with_f3
fresh_profile

start "$utf16"
wait_title "$window" "VIDUD : $utf16 (UTF-16LE, byte-order mark)"
shot 10-utf16
same_text 09-utf8 10-utf16 || fail "the UTF-16LE file does not read as its text"
end_with_f3
echo "PASS ($e2e_name, window manager: $e2e_wm)"
