#!/usr/bin/env bash
# Chooses a font (trying it with Apply first), colours and a tab width in the real program under
# Xvfb, checks that each changes what the view shows, ends it with F3 and checks that the next
# start shows the file exactly as it was left, from the settings kept in the profile. Screenshots
# of the view and of each dialog stay in $VIDUD_E2E_SHOTS (or a temporary folder).
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin appearance_e2e import compare convert
start_xvfb 1280x1024

file=$work/tabs.txt
{
  printf 'no tab here: the quick brown fox jumps over the lazy dog\n'
  for i in $(seq 1 40); do printf '\tone tab\t\ttwo more tabs, row %d\n' "$i"; done
} > "$file"

# await_dialog TITLE: the dialog ($dialog) once it shows, with the focus. The X server gives the
# focus a moment before Qt has put it on the dialog's first control: in a slow build (the address
# sanitizer's) keys typed at once went to no control and the size typed was lost.
dialog=""
await_dialog() {
  dialog=$(wait_window "^$1\$")
  focus "$dialog"
  sleep 0.5
}
await_closed() {  # await_closed TITLE: the dialog went and the main window has the focus again
  wait_gone "^$1\$"
  focus "$window"
}
screen() { shot "$1" root; }  # screen NAME: the whole screen, dialogs included
# The top rows of the view, which a dialog centred over the window leaves uncovered.
top_differs() {
  convert "$shots/$1.png" -crop 600x100+0+25 +repage "$work/a.png"
  convert "$shots/$2.png" -crop 600x100+0+25 +repage "$work/b.png"
  [[ $(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true) != 0 ]]
}
key() { xdotool key "$@"; }  # to the window that has the focus

start "$file"
shot 01-start

# Font: a larger size tried with Apply, then another family taken with OK.
press "$window" alt+o f
await_dialog "Select Font"
key alt+s
key ctrl+a
xdotool type --delay 50 "16"
key alt+a
screen 02-font-applied
shot 03-view-after-apply
top_differs 01-start 03-view-after-apply || fail "Apply did not repaint the view behind the chooser"
key alt+n Down
screen 04-font-chooser
key Return
await_closed "Select Font"
shot 05-font
differ 03-view-after-apply 05-font || fail "OK on another family did not change the view"

# Colours: Yellow (last of the sorted list) on Darkblue.
press "$window" alt+o c
await_dialog "Set Colors"
key End Tab Home Down Down Down Down Down
screen 06-colors-dialog
key Tab Return
await_closed "Set Colors"
shot 07-colors
differ 05-font 07-colors || fail "the colours did not change the view"

# Tab width: a letter is refused, 2 is taken.
press "$window" alt+o t
await_dialog "Set Tabs"
key ctrl+a
xdotool type --delay 50 "2x"
screen 08-tabs-dialog
key Return
await_closed "Set Tabs"
shot 09-tabs
differ 07-colors 09-tabs || fail "the tab width did not change the view"

end_with_f3

# The settings record: pointSize, foreColor, backColor, codePage, tabWidth follow the 56-byte font
# record, each 4 bytes little-endian.
settings=$(sed -n 's/^Settings=//p' "$XDG_CONFIG_HOME/vidud/profile")
[[ ${#settings} -eq 168 ]] || fail "no settings record of 84 bytes in the profile"
field() { local h=${settings:$((2 * $1)):8}; echo $((16#${h:6:2}${h:4:2}${h:2:2}${h:0:2})); }
[[ $(field 56) -eq 160 ]] || fail "point size $(field 56), not 160"
[[ $(field 60) -eq 6 ]] || fail "foreground $(field 60), not 6 (yellow)"
[[ $(field 64) -eq 9 ]] || fail "background $(field 64), not 9 (dark blue)"
[[ $(field 72) -eq 2 ]] || fail "tab width $(field 72), not 2"

start
shot 10-restart
differ 09-tabs 10-restart && fail "the restart does not show the view as it was left"
end_with_f3
echo "appearance_e2e: all checks passed; screenshots in $shots"
