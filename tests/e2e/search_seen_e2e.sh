#!/usr/bin/env bash
# Searching for what is seen, in the real program under Xvfb: a host file in EBCDIC, code page 037
# chosen from the menu, "HELLO" typed and found with the matched text lit (and the other HELLO on
# the screen marked); then a hex dump, where the bytes 0d 0a are found across a row boundary with
# "Hex bytes" and both bytes are lit. Screenshots stay in $VIDUD_E2E_SHOTS (or a temporary folder).
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin search_seen_e2e import convert identify compare python3
start_xvfb 1280x1024

# boxes NAME MINRUN: the boxes of the colour $COLOUR (the text colour CCCCCC by default: a lit match
# fills its cells with it, plain glyphs never make long runs of it) in the shot NAME, as "x,y,width"
# of their top left corner, top first: runs of at least MINRUN pixels that start at the same x on
# neighbouring pixel rows are one box (the glyphs inside break the rows between its edges).
boxes() {
  local width
  width=$(identify -format '%w' "$shots/$1.png")
  convert "$shots/$1.png" -fill black +opaque "${COLOUR:-#cccccc}" -fill white -opaque "${COLOUR:-#cccccc}" -depth 8 gray:- |
    python3 -c '
import re, sys
w, least = int(sys.argv[1]), int(sys.argv[2])
data = sys.stdin.buffer.read()
found = []  # [x, first y, last y, width]
for y in range(len(data) // w):
    for m in re.finditer(rb"\xff+", data[y * w:(y + 1) * w]):
        if m.end() - m.start() < least:
            continue
        for b in found:
            if abs(b[0] - m.start()) <= 2 and y - b[2] <= 16:
                b[2] = y
                break
        else:
            found.append([m.start(), y, y, m.end() - m.start()])
print(" ".join("%d,%d,%d" % (b[0], b[1], b[3]) for b in found))' "$width" "$2"
}

# 30 records in code page 037, one line each; HELLO stands in records 8 and 11.
file=$work/host.dat
python3 - "$file" <<'PY'
import sys
lines = ["RECORD %02d %s" % (i, "HELLO FROM THE HOST" if i in (8, 11) else "NOTHING TO SEE") for i in range(30)]
# Each record ends with the code page's own LF (0x25), as a host file's do.
open(sys.argv[1], "wb").write(b"".join((l + "\n").encode("cp037") for l in lines))
PY
start "$file"
main=$window
press "$main" alt+o p e u  # Options, Code page, EBCDIC, 037
sleep 0.3
shot 01-cp037
[[ -z $(boxes 01-cp037 20) ]] || fail "something looks lit before any search"

press "$main" alt+s s
dialog=$(wait_window '^Text Search$')
focus "$dialog"
xdotool type HELLO
shot 02-search-dialog root
press "$dialog" Return
result=$(wait_window '^Search Result$')
press "$result" Escape  # Stop: the hit stays lit
wait_gone '^Search Result$'
for _ in $(seq 10); do
  shot 03-found
  lit=$(boxes 03-found 20)
  [[ -n $lit ]] && break
  sleep 0.5
done
[[ $(wc -w <<<"$lit") == 1 ]] || fail "HELLO in code page 037 is not lit, or more is (lit: '$lit')"
marked=$(COLOUR='#ffff00' boxes 03-found 20)
[[ $(wc -w <<<"$marked") == 1 ]] || fail "the other HELLO on the screen is not marked (marked: '$marked')"
IFS=, read -r lit_x lit_y lit_w <<<"$lit"
IFS=, read -r mark_x mark_y mark_w <<<"$marked"
((mark_y > lit_y && mark_x == lit_x && mark_w == lit_w)) || fail "the mark ($marked) is not the same word below the hit ($lit)"
# HELLO's five cells, after the ten of "RECORD 08 " (the font is fixed-pitch): the matched text and
# no more.
((lit_x == 2 * lit_w)) || fail "the lit box ($lit) is not the five letters after \"RECORD 08 \""
end_with_f3

# Hex mode: CR LF at bytes 15 and 16, the end of row 0 and the start of row 1.
bin=$work/crlf.bin
python3 - "$bin" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"a" * 15 + b"\r\n" + b"b" * 30)
PY
# A profile of its own, so that the dump opens in UTF-8 rather than in the 037 the profile kept.
rm -rf "$XDG_CONFIG_HOME"
start "$bin"
main=$window
press "$main" alt+o h  # hex mode
sleep 0.3
shot 04-hex
[[ -z $(boxes 04-hex 12) ]] || fail "something looks lit in the hex dump before any search"
press "$main" alt+s s
dialog=$(wait_window '^Text Search$')
focus "$dialog"
xdotool type '0d 0a'
xdotool key alt+x  # Hex bytes
shot 05-hex-dialog root
press "$dialog" Return
result=$(wait_window '^Search Result$')
press "$result" Escape
wait_gone '^Search Result$'
# A slow build may repaint after the shot has settled: look again for a while.
for _ in $(seq 10); do
  shot 06-hex-found
  lit=$(boxes 06-hex-found 12)
  [[ $(wc -w <<<"$lit") == 2 ]] && break
  sleep 0.5
done
[[ $(wc -w <<<"$lit") == 2 ]] || fail "0d 0a across the rows is not lit as two pairs of digits (lit: '$lit')"
read -r first second <<<"$lit"
IFS=, read -r x0 y0 _ <<<"$first"
IFS=, read -r x1 y1 _ <<<"$second"
# 0d at the right end of the first row's bytes, 0a at the left start of the next row's.
((y1 > y0 && x0 > 3 * x1)) || fail "the lit digits ($lit) are not the end of one row and the start of the next"
press "$main" alt+o h  # back to text, so that the next start opens as text
end_with_f3
echo "search_seen_e2e: all checks passed; screenshots in $shots"
