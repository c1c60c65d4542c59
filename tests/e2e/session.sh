# Sourced by the end-to-end scripts.
#
# private_session: a temporary folder $work, the screenshot folder $shots ($VIDUD_E2E_SHOTS when
# set) and a home, configuration and runtime folder of the test's own, so that no user's settings
# are read or changed; Qt uses the X server, never the headless platform of the unit tests.
private_session() {
  work=$(mktemp -d)
  shots=${VIDUD_E2E_SHOTS:-$work/shots}
  mkdir -p "$shots"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
}

# start_xvfb WIDTHxHEIGHT starts a virtual X server, sets $xvfb
# to its process and exports DISPLAY once it takes connections. The server picks a free display number itself
# and tells it, so that no other X server on the machine, running or just ending, can take ours.
start_xvfb() {
  local told
  told=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$told" >/dev/null 2>&1 &
  xvfb=$!
  local n=""
  for _ in $(seq 200); do
    n=$(head -1 "$told" 2>/dev/null || true)
    [[ -n "$n" ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$told"
  [[ -n "$n" ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=:$n
  # A server whose last client leaves resets and refuses connections meanwhile, which a program
  # starting just then would take for a dead display; this client stays until the server ends.
  xprop -root -spy >/dev/null 2>&1 &
}
