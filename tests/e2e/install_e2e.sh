#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the files and the desktop entry, starts the
# installed program under Xvfb (it must find its help library from where it is installed: F1 opens
# the help window), then uninstalls with the manifest as the README says and checks nothing stays.
# The build's own install_manifest.txt is put back afterwards.
set -euo pipefail
build=$1
for tool in Xvfb xdotool import identify; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/session.sh"
private_session
prefix=$work/prefix
manifest=$build/install_manifest.txt
[[ -f $manifest ]] && cp "$manifest" "$work/manifest.saved"
unset XDG_DATA_DIRS

xvfb="" viewer=""
cleanup() {
  [[ -n "$viewer" ]] && kill "$viewer" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  if [[ -f $work/manifest.saved ]]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  if [[ -z "${VIDUD_E2E_SHOTS:-}" ]]; then rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(bin/vidud share/applications/vidud.desktop share/icons/hicolor/64x64/apps/vidud.png)
[[ -f $build/vidud.hlp ]] && expected+=(share/vidud/vidud.hlp)
for f in "${expected[@]}"; do [[ -f $prefix/$f ]] || fail "$f was not installed"; done
[[ -x $prefix/bin/vidud ]] || fail "bin/vidud is not executable"
[[ $(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/64x64/apps/vidud.png") == "PNG 64x64" ]] ||
  fail "the icon is not a 64x64 PNG"

desktop=$prefix/share/applications/vidud.desktop
[[ $(head -1 "$desktop") == "[Desktop Entry]" ]] || fail "the desktop entry has no group header"
grep -qx 'Type=Application' "$desktop" || fail "desktop entry: no Type=Application"
grep -q '^Exec=vidud %[fF]$' "$desktop" || fail "desktop entry: Exec does not run vidud on a file"
grep -qx 'Icon=vidud' "$desktop" || fail "desktop entry: the icon is not the installed one"
for mime in text/plain application/octet-stream; do
  grep -q "^MimeType=.*$mime;" "$desktop" || fail "desktop entry: $mime missing"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "desktop-file-validate"; fi

# The installed program, started from elsewhere, on a file.
start_xvfb 1024x768
printf 'installed\r\n' > "$work/file.txt"
(cd / && exec "$prefix/bin/vidud" "$work/file.txt") &
viewer=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$viewer" --name '^VIDUD' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || fail "the installed program showed no window"
xdotool mousemove --window "$window" 100 100
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
import -window "$window" "$shots/install-01-main.png"
if [[ -f $prefix/share/vidud/vidud.hlp ]]; then
  xdotool key --window "$window" F1
  help=""
  for _ in $(seq 50); do
    # Compared here: the pattern of a search also finds the main window.
    for w in $(xdotool search --onlyvisible --pid "$viewer" --name . 2>/dev/null || true); do
      [[ $(xdotool getwindowname "$w") == Help* ]] && help=$w
    done
    [[ -n "$help" ]] && break
    sleep 0.1
  done
  [[ -n "$help" ]] || fail "F1 opened no help window: the installed help library was not found"
  sleep 1
  import -window root "$shots/install-02-help.png"
fi
kill "$viewer"
wait "$viewer" 2>/dev/null || true
viewer=""

# Uninstall as the README says: every file the manifest lists.
[[ $(wc -l < "$manifest") -ge 3 ]] || fail "the manifest lists too few files"
xargs -d '\n' rm -f < "$manifest"
left=$(find "$prefix" -type f)
[[ -z "$left" ]] || fail "left after uninstalling: $left"
echo "install e2e: ok"
