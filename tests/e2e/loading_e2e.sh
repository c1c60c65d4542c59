#!/usr/bin/env bash
# A 200 MB file in the real program under Xvfb, with keys pressed as soon as its window shows, while
# the rest of the file is still being read: End shows its last page, and a search from the top
# finds a text that only its last line holds (the result dialog, the hit highlighted in the view,
# and only then "Target not found!" for the next). Screenshots stay in $VIDUD_E2E_SHOTS (or a
# temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin loading_e2e import convert identify compare python3
start_xvfb 1280x1024
profile=$XDG_CONFIG_HOME/vidud/profile

# 65,000 lines of 3,000 bytes (the line table holds at most 65,536), each beginning with its
# number; only the last one holds the marker.
big=$work/big.txt
marker=zebra-omega-last-line
python3 - "$big" "$marker" <<'PY'
import sys
filler = ("the quick brown fox jumps over the lazy dog " * 70)[:2987]
with open(sys.argv[1], "w") as f:
    for i in range(1, 65000):
        f.write(f"line {i:05d}: {filler}\n")
    f.write(f"line 65000: {sys.argv[2]} {filler[:2965]}\n")
PY
(($(stat -c %s "$big") > 190000000)) || fail "the big file is only $(stat -c %s "$big") bytes"
# The same last lines as a small file: End there shows what End on the big file must show, drawn
# with the same fonts, whatever fonts the machine has.
tail -n 100 "$big" >"$work/tail.txt"

# text NAME: the text area of the shot NAME (the scroll bars, which differ with the file's size,
# left out) as raw pixels, for comparing.
text() {
  local w h
  read -r w h < <(identify -format '%w %h\n' "$shots/$1.png")
  convert "$shots/$1.png" -crop "$((w - 30))x$((h - 30))+0+0" +repage -depth 8 rgb:-
}
# shot_until NAME REFERENCE: shots of the main window until its text area is that of REFERENCE;
# fails after 20 s. The file may still be loading: End waits for it, as a person would.
shot_until() {
  for _ in $(seq 40); do
    shot "$1"
    cmp -s <(text "$1") <(text "$2") && return 0
    sleep 0.2
  done
  fail "the text area of $1 never became that of $2"
}

# The reference: End on the small file.
start "$work/tail.txt"
press "$window" End
shot 01-tail-end
(($(longest_run 01-tail-end) > 0)) || fail "the small file's last page shows no text"
end_with_f3
rm -f "$profile"

# End pressed as soon as the big file's window shows.
start "$big"
press "$window" End
wait_title "$window" "VIDUD : $big"
shot_until 02-big-end 01-tail-end
end_with_f3
rm -f "$profile"

# A search started as soon as the window shows, from the Search menu, for the text of the last line
# (its 21 characters are what is lit).
start "$big"
press "$window" alt+s s
dialog=$(wait_window '^Text Search$')
focus "$dialog"
xdotool type "$marker"
xdotool key Return
result=$(wait_window '^Search Result$')
shot 03-found root
shot 03-found-main
(($(longest_run 03-found-main) > 100)) || fail "no highlighted hit in the view"
read -r _ _ found_w found_h < <(geometry "$result")
press "$result" Escape  # Stop
wait_gone '^Search Result$'
shot 04-stopped
(($(longest_run 04-stopped) > 100)) || fail "Stop took the highlight away"
# Nothing follows the last line: the next search says "Target not found!", a box of another size
# than the result dialog.
press "$window" F8
box=$(wait_window '^Search Result$')
read -r _ _ box_w box_h < <(geometry "$box")
shot 05-not-found root
[[ "$box_w $box_h" != "$found_w $found_h" ]] || fail "F8 after the last line found another hit"
press "$box" Return
wait_gone '^Search Result$'
end_with_f3
echo "loading_e2e: all checks passed; screenshots in $shots"
