#!/usr/bin/env bash
# Help in the real program under Xvfb: F1 shows general help, the Help menu shows keys help and the
# index, a link leads to another panel and Back returns, the product information box closes with
# OK, and a program without its library runs on without help. Screenshots stay in $VIDUD_E2E_SHOTS
# (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
[[ -f "$(dirname "$vidud")/vidud.hlp" ]] || { echo "FAIL: no vidud.hlp beside $vidud"; exit 1; }

source "$(dirname "$0")/session.sh"
e2e_begin help_e2e import convert
start_xvfb 1280x1024

file=$work/notes.txt
for i in $(seq 1 60); do printf 'note %02d: read-only viewing of a plain text file\n' "$i"; done > "$file"

# Whether two shots of the help window show the same page: the buttons above it are left out, since
# Back and Forward change with the way a page was reached.
# shot_after WINDOW NAME PREVIOUS: a shot once the page no longer looks like PREVIOUS (a busy machine
# may take a moment), or after three seconds.
shot_after() {
  for _ in $(seq 10); do
    shot "$2" "$1"
    same "$3" "$2" || return 0
    sleep 0.3
  done
}
same() {
  local a b
  a=$(convert "$shots/$1.png" -crop +0+45 +repage ppm:- | md5sum)
  b=$(convert "$shots/$2.png" -crop +0+45 +repage ppm:- | md5sum)
  [[ $a == "$b" ]]
}
visible() { [[ -n $(find_window "$1") ]]; }
help_title='^Help for Tamrel ZOR for PM$'

start "$file"
shot 01-main

# F1 on a highlighted menu item, File's first item Open, before any help window is up: without a
# window manager, a help window that was active may take the keyboard back from an opening menu.
# Home highlights Open whatever the opening highlighted.
press "$window" alt+f
sleep 0.3
xdotool key Home
sleep 0.2
xdotool key F1
help=$(wait_window "$help_title")
shot 02-menu-item-open "$help"

press "$help" Escape
wait_gone "$help_title"

press "$window" F1
wait_window "$help_title" >/dev/null
shot_after "$help" 03-general-help 02-menu-item-open
same 02-menu-item-open 03-general-help && fail "F1 on a menu item showed general help, or F1 did not"

press "$window" alt+h k
shot_after "$help" 04-keys-help 03-general-help
same 03-general-help 04-keys-help && fail "keys help did not change the page"

press "$window" alt+h i
shot_after "$help" 05-index 04-keys-help
same 04-keys-help 05-index && fail "the index did not change the page"

# Back and forward in the help window itself.
press "$help" alt+Left
shot_after "$help" 06-back 05-index
same 04-keys-help 06-back || fail "Back did not return to keys help"
press "$help" alt+Right
shot_after "$help" 07-forward 06-back
same 05-index 07-forward || fail "Forward did not return to the index"

press "$help" Escape
wait_gone "$help_title"

press "$window" alt+h p
about=$(wait_window '^Product Information$')
shot 08-product-information "$about"
press "$about" Return
wait_gone '^Product Information$'

# The program ends cleanly with its help window open.
press "$window" F1
wait_window "$help_title" >/dev/null
end_with_f3

# Without its library the program starts and runs on; help does nothing.
bare=$work/bare
mkdir -p "$bare"
cp "$vidud" "$bare/vidud"
vidud=$bare/vidud XDG_DATA_DIRS=$work/none start "$file"
press "$window" F1
press "$window" alt+h g
sleep 1
visible '^Help for' && fail "help appeared without a library"
kill -0 "$viewer" || fail "the program without its library ended"
end_with_f3
echo "help_e2e: all checks passed; screenshots in $shots"
