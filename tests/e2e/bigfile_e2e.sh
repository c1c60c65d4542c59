#!/usr/bin/env bash
# Files past every old limit in the real program under Xvfb: End on a text file of 3 million lines
# shows its last page (the same text area as End on a file of only its last 200 lines); in hex mode
# End on a 6 GiB sparse file shows its last row (two files that differ only in their last 16 bytes
# look different there); File Information shows a size of 6 GiB otherwise than the sizes a 32-bit
# count would make of it. Screenshots stay in $VIDUD_E2E_SHOTS (or a temporary folder) for a person
# to look at.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin bigfile_e2e import convert identify compare truncate dd seq sed
export LC_ALL=C TZ=UTC0
start_xvfb 1280x1024
profile=$XDG_CONFIG_HOME/vidud/profile
# The big files go even where the shots are kept.
cleanup_extra() { rm -f "$work/lines.txt" "$work/sparse.bin"; }

# text NAME: the shot NAME without the vertical scroll bar, whose thumb differs with the file's
# length, as raw pixels for comparing. The bottom row of text and the horizontal scroll bar (the same
# for lines of the same length) stay in.
text() {
  local w h
  read -r w h < <(identify -format '%w %h\n' "$shots/$1.png")
  convert "$shots/$1.png" -crop "$((w - 30))x$h+0+0" +repage -depth 8 rgb:-
}
same_text() { cmp -s <(text "$1") <(text "$2"); }

# Every run starts afresh: no window place, mode or file position carried over from the last one,
# so that every shot has the window's first size.
finish() {
  end_with_f3
  rm -f "$profile"
}

# --- 3 million lines ---------------------------------------------------------------------------
lines=$work/lines.txt
seq 3000000 | sed 's/^/line /' >"$lines"
[[ $(wc -l <"$lines") == 3000000 ]] || fail "the long file has $(wc -l <"$lines") lines"
tail -n 200 "$lines" >"$work/tail.txt"

start "$work/tail.txt"
wait_title "$window" "VIDUD : $work/tail.txt"
press "$window" End
shot 01-tail-end
(($(longest_run 01-tail-end) > 0)) || fail "the last 200 lines' last page shows no text"
finish

start "$lines"
wait_title "$window" "VIDUD : $lines"
shot 02-lines-start
press "$window" End
shot 03-lines-end
finish
same_text 02-lines-start 03-lines-end && fail "End did not move the view of 3 million lines"
same_text 01-tail-end 03-lines-end || fail "End on 3 million lines does not show their last page"

# --- 6 GiB, sparse -------------------------------------------------------------------------------
sparse=$work/sparse.bin
truncate -s 6G "$sparse"
# put_last TEXT: TEXT (16 bytes) as the file's last bytes; its dates set to fixed ones again. The
# access date lies ahead, so that reading the file does not move it.
put_last() {
  local size
  size=$(stat -c %s "$sparse")
  printf '%s' "$1" | dd of="$sparse" bs=1 seek=$((size - 16)) conv=notrunc status=none
  touch -m -d '2001-02-03 04:05:00' "$sparse"
  touch -a -d '2030-01-01 00:00:00' "$sparse"
}
# File > File Info ... from the menu bar, photographed as NAME, closed with OK.
info_shot() {
  local dialog
  press "$window" alt+f i
  dialog=$(wait_window '^File Information$')
  focus "$dialog"
  shot "$1" "$dialog"
  press "$dialog" Return
  wait_gone '^File Information$'
}
# hex_end NAME: the sparse file in hex mode, End, photographed as NAME.
hex_end() {
  start "$sparse"
  wait_title "$window" "VIDUD : $sparse"
  press "$window" alt+o h
  shot "$1-hex-start"
  press "$window" End
  shot "$1-hex-end"
}

put_last 'zebra-final-row!'
blocks=$(stat -c %b "$sparse")
hex_end 04-6g
info_shot 05-6g-info
finish
differ 04-6g-hex-start 04-6g-hex-end || fail "End did not move the hex view of 6 GiB"

put_last 'other-last-16by!'
hex_end 06-6g-other
finish
differ 04-6g-hex-end 06-6g-other-hex-end || fail "End in hex mode does not show the last row of 6 GiB"

# The same file cut to the largest 32-bit size and to 6 GiB modulo 2^32, with the same last bytes,
# dates and allocated space: only the size can tell the dialogs apart.
for size in 4294967295 2147483648; do
  truncate -s "$size" "$sparse"
  put_last 'zebra-final-row!'
  [[ $(stat -c %b "$sparse") == "$blocks" ]] || fail "the file of $size bytes has other allocated space"
  start "$sparse"
  wait_title "$window" "VIDUD : $sparse"
  info_shot "07-$size-info"
  finish
  differ 05-6g-info "07-$size-info" || fail "File Information shows 6 GiB as it shows $size bytes"
done
echo "bigfile_e2e: all checks passed; screenshots in $shots"
