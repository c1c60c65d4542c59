#!/usr/bin/env bash
# Starts vidud under Xvfb on a text file and on a program, opens "File Info ..." from the menu bar
# with the keyboard each time, photographs the dialog, checks that it shows different things for
# the two files, and closes it with Enter (OK) and with Esc. Screenshots stay in $VIDUD_E2E_SHOTS
# (or a temporary folder) for a person to look at.
set -euo pipefail
vidud=$1
source "$(dirname "$0")/session.sh"
e2e_begin fileinfo_e2e import compare
export LC_ALL=C TZ=UTC0
start_xvfb 1280x1024

# File > File Info ... from the menu bar; the dialog ($dialog) shows and has the focus.
dialog=""
open_info() {
  press "$window" alt+f i
  dialog=$(wait_window '^File Information$')
  focus "$dialog"
}
closes_with() {  # closes_with KEY: the dialog is gone after KEY
  press "$dialog" "$1"
  wait_gone '^File Information$'
}

text=$work/notes.txt
printf 'Some notes\nabout nothing\n' > "$text"
touch -d '2001-02-03 04:05:00' "$text"
program=$work/vidud-copy
cp "$vidud" "$program"

start "$text"
open_info
shot 01-text-file "$dialog"
closes_with Return
open_info  # it opens again, as often as asked
closes_with Escape
end_with_f3

start "$program"
open_info
shot 02-program "$dialog"
closes_with Return
end_with_f3

differ 01-text-file 02-program || fail "the dialog looks the same for a text file and a program"
echo "fileinfo_e2e: all checks passed; screenshots in $shots"
