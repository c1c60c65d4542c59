#!/usr/bin/env bash
# The real program on a table of command lines: what it prints and where, its exit status, whether
# a window (or a message box) comes, and what the history holds afterwards; then how it ends (F3,
# SIGTERM, SIGINT, SIGHUP, the display going away) and with which status.
set -euo pipefail
vidud=$1
version=$2
source "$(dirname "$0")/session.sh"
e2e_begin cmdline_e2e python3
profile=$XDG_CONFIG_HOME/vidud/profile

# The names in the history, one a line, most recent first. The profile's "Filelist" value is a chain
# of entries, least recent first: next offset, top row, left offset, hex mode (4 bytes each, little
# endian), then the name and its NUL.
history() {
  [[ -f $profile ]] || return 0
  python3 - "$profile" <<'PY'
import struct, sys
value = b""
for line in open(sys.argv[1]):
    if line.startswith("Filelist="):
        value = bytes.fromhex(line.strip().split("=", 1)[1])
names, offset = [], 0
while value and offset + 16 < len(value):
    (following,) = struct.unpack_from("<I", value, offset)
    names.append(value[offset + 16:value.index(b"\0", offset + 16)].decode("utf-8", "replace"))
    if following == 0 or following <= offset:
        break
    offset = following
for name in reversed(names):
    print(name)
PY
}

cd "$work"
# --- Options: answered with no display at all, so no window can have been tried. ---
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$vidud" "$@" >"$work/out" 2>"$work/err"; }
expect_run() {  # expect_run STATUS STDOUT-PATTERN STDERR-PATTERN ARGS...
  local want=$1 out=$2 err=$3 status=0
  shift 3
  nodisplay "$@" || status=$?
  [[ $status == "$want" ]] || fail "vidud $*: status $status, not $want ($(cat "$work/err"))"
  if [[ -z $out ]]; then [[ ! -s $work/out ]] || fail "vidud $*: printed on stdout: $(cat "$work/out")"
  else grep -Eq "$out" "$work/out" || fail "vidud $*: stdout lacks '$out': $(cat "$work/out")"; fi
  if [[ -z $err ]]; then [[ ! -s $work/err ]] || fail "vidud $*: printed on stderr: $(cat "$work/err")"
  else grep -Eq "$err" "$work/err" || fail "vidud $*: stderr lacks '$err': $(cat "$work/err")"; fi
}
expect_run 0 '^Usage: vidud \[OPTION\]\.\.\. \[FILE \| PATTERN \| DIRECTORY\]$' '' --help
grep -q -- '--version' "$work/out" || fail "--help does not list --version"
expect_run 0 "^vidud $version\$" '' --version
[[ $(wc -l <"$work/out") == 1 ]] || fail "--version printed more than one line"
expect_run 0 "^vidud $version\$" '' some-file --version
expect_run 2 '' "^vidud: unrecognized option '--bogus'\$" --bogus
grep -q "^Try 'vidud --help' for more information.\$" "$work/err" || fail "no hint after an unknown option"
expect_run 2 '' "^vidud: invalid option -- 'z'\$" -z some-file
# Without a display the program cannot run: one line that says so, status 1, no core dump.
printf 'text\n' >"$work/plain.txt"
expect_run 1 '' '^vidud: cannot open the display' "$work/plain.txt"
[[ ! -e $XDG_CONFIG_HOME/vidud ]] || fail "a run that ended before any window touched the profile"

# --- Command lines that open a window. ---
start_xvfb 1024x768
visible_count() { xdotool search --all --onlyvisible --pid "$viewer" --name . 2>/dev/null | wc -l; }
product='^Tamrel 32-bit ZOR for PM$'

# "--" alone: the options end, no operand; the history is empty, so no file is shown.
launch --
main=$(wait_window "$product")
end_with_f3 "$main"
[[ -z $(history) ]] || fail "'vidud --' put into the history: $(history)"

# A name that begins with "-", after "--", is a file.
printf 'dashed\n' >"$work/-dashed.txt"
launch -- -dashed.txt
main=$(wait_window "^VIDUD : $work/-dashed.txt\$")
end_with_f3 "$main"
[[ $(history | sed -n 1p) == "$work/-dashed.txt" ]] || fail "history after '-- -dashed.txt': $(history)"

# Output piped in: the window comes while the writer still holds its second line back (until the
# gate opens), and the stream leaves the history as it found it. "-" is standard input, also after "--".
mkfifo "$work/gate"
for args in "" "-" "-- -"; do
  before=$(history)
  read -ra argv <<<"$args"
  (echo first; cat "$work/gate" >/dev/null; echo second) | "$vidud" "${argv[@]}" >"$work/out" 2>"$work/err" &
  viewer=$!
  main=$(wait_window '^VIDUD : \(standard input\)$')
  echo open >"$work/gate"
  end_with_f3 "$main"
  [[ ! -s $work/err ]] || fail "a pipe into 'vidud $args' complained: $(cat "$work/err")"
  [[ $(history) == "$before" ]] || fail "a pipe into 'vidud $args' changed the history: $(history)"
done

# A missing file and a FIFO: the line on stderr, a message box before the window; then the viewer
# goes on without a file. The failed name is kept as the file last named.
mkfifo "$work/fifo"
for row in "missing.txt|No such file or directory" "fifo|Not a regular file (a FIFO)"; do
  name=${row%%|*} reason=${row#*|}
  launch "$name"
  box=$(wait_window "$product")
  [[ $(visible_count) == 1 ]] || fail "$name: the main window came before the box was answered"
  grep -qxF "vidud: cannot open '$work/$name': $reason" "$work/err" ||
    fail "$name: stderr is '$(cat "$work/err")'"
  import -window "$box" "$shots/cmdline-box-$name.png" 2>/dev/null || true
  press "$box" Return
  for _ in $(seq 50); do [[ $(xdotool search --all --onlyvisible --pid "$viewer" --name . 2>/dev/null) != "$box" ]] && break; sleep 0.1; done
  main=$(wait_window "$product")
  [[ $main != "$box" ]] || fail "$name: the box stayed"
  end_with_f3 "$main"
  [[ $(history | sed -n 1p) == "$work/$name" ]] || fail "history after $name: $(history)"
done

# A directory opens the file dialog there (no error); cancelling it leaves the history's choice.
mkdir -p "$work/dir"
printf 'inside\n' >"$work/dir/inside.txt"
rm -f "$profile"
launch "$work/dir"
dialog=$(wait_window '^Open File$')
press "$dialog" Escape
main=$(wait_window "$product")
end_with_f3 "$main"
[[ ! -s $work/err ]] || fail "the directory was reported as an error: $(cat "$work/err")"

# --- How it ends: each normal end saves and has status 0. ---
for signal in TERM INT HUP; do
  rm -f "$profile"
  launch "$work/plain.txt"
  wait_window "^VIDUD : $work/plain.txt\$" >/dev/null
  kill -$signal "$viewer"
  status=0
  wait "$viewer" || status=$?
  viewer=""
  [[ $status == 0 ]] || fail "SIG$signal ended the program with status $status"
  [[ $(history | sed -n 1p) == "$work/plain.txt" ]] || fail "SIG$signal did not save the history: $(history)"
done
# The display goes away, as at logout.
rm -f "$profile"
launch "$work/plain.txt"
wait_window "^VIDUD : $work/plain.txt\$" >/dev/null
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=""
status=0
for _ in $(seq 100); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
wait "$viewer" || status=$?
viewer=""
[[ $status == 0 ]] || fail "the display going away ended the program with status $status"
[[ $(history | sed -n 1p) == "$work/plain.txt" ]] || fail "the display going away did not save: $(history)"
echo "cmdline e2e: all checks passed"
