# Sourced by the end-to-end scripts. start_xvfb WIDTHxHEIGHT starts a virtual X server, sets $xvfb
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
