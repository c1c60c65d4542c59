#!/usr/bin/env bash
# Selecting with the mouse and copying with Ctrl+C in the real program, read back from the X
# clipboard and primary selection with xclip; Ctrl+G to line 1,000,000 of a large file, whose top
# row, selected with a triple click and copied, is that line.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin select_e2e xclip import convert python3
start_xvfb 1280x1024

# Capitals and digits only: every row's ink starts at the same height in its band, so the distance
# between the first ink of two rows is the row height.
file=$work/words.txt
printf 'LINE 0001 ALPHA\nLINE 0002 BRAVO\nLINE 0003 CHARLIE\nLINE 0004 DELTA\n' > "$file"

clipboard() { xclip -o -selection "$1" 2>/dev/null || true; }

start "$file"
shot 01-start
read -r top height < <(rows 01-start) || true
[[ -n "${height:-}" && "$top" != none ]] || fail "no rows of text found in the window"
read -r wx wy _ _ < <(geometry "$window")
# The middle of a capital's height in row N, at the window's left edge.
row_y() { echo $((wy + top + height * $1 + height / 3)); }
x=$((wx + 3))

# Press at the start of the first row, drag to the start of the third, let go: two whole lines.
xdotool mousemove "$x" "$(row_y 0)" mousedown 1
xdotool mousemove "$((x + 40))" "$(row_y 1)"
xdotool mousemove "$x" "$(row_y 2)" mouseup 1
shot 02-selected
differ 01-start 02-selected || fail "the selection is not drawn"
press "$window" ctrl+c
expected=$'LINE 0001 ALPHA\nLINE 0002 BRAVO'
got=$(clipboard clipboard)
[[ "$got" == "$expected" ]] || fail "the clipboard holds '$got', not the two lines"
got=$(clipboard primary)
[[ "$got" == "$expected" ]] || fail "the primary selection holds '$got', not the two lines"
end_with_f3

# 1,200,000 numbered lines: Ctrl+G to line 1,000,000 brings it to the top.
big=$work/big.txt
python3 -c '
import sys
with open(sys.argv[1], "w") as f:
    f.writelines("LINE %07d\n" % i for i in range(1, 1200001))' "$big"
start "$big"
press "$window" ctrl+g
dialog=$(wait_window '^Go to Line$')
focus "$dialog"
xdotool type 1000000
shot 03-goto root
xdotool key Return
wait_gone '^Go to Line$'
shot 04-at-line
focus "$window"
xdotool mousemove "$x" "$(row_y 0)" click --repeat 3 --delay 80 1
shot 05-top-row-selected
press "$window" ctrl+Insert
got=$(clipboard clipboard)
[[ "$got" == "LINE 1000000" ]] || fail "the top row copied is '$got', not line 1,000,000"

end_with_f3
echo "select_e2e: all checks passed; screenshots in $shots"
