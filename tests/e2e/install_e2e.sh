#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the files, the desktop entry, the manual page,
# the AppStream metainfo and the icon sizes, starts the installed program under Xvfb (it must find
# its help library from where it is installed: F1 opens the help window), then uninstalls with the
# manifest as the README says and checks nothing stays. The build's own install_manifest.txt is put
# back afterwards. Run as root, it also builds the Debian package with CPack, installs it with
# apt-get, runs it and removes it again (also when a check fails on the way).
set -euo pipefail
build=$1
source "$(dirname "$0")/session.sh"
e2e_begin install_e2e import identify
prefix=$work/prefix
manifest=$build/install_manifest.txt
[[ -f $manifest ]] && cp "$manifest" "$work/manifest.saved"
unset XDG_DATA_DIRS

package_installed=""
cleanup_extra() {
  if [[ -n "$package_installed" ]]; then
    apt-get remove -y vidud >/dev/null 2>&1 || echo "install e2e: could not remove the package vidud"
  fi
  if [[ -f $work/manifest.saved ]]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "no project version in the build's cache"
icon_sizes=(16 22 24 32 48 64 128 256)

cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(bin/vidud share/applications/vidud.desktop share/icons/hicolor/scalable/apps/vidud.svg
          share/man/man1/vidud.1 share/metainfo/org.tamrel.vidud.metainfo.xml)
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x$size/apps/vidud.png"); done
[[ -f $build/vidud.hlp ]] && expected+=(share/vidud/vidud.hlp)
for f in "${expected[@]}"; do [[ -f $prefix/$f ]] || fail "$f was not installed"; done
[[ -x $prefix/bin/vidud ]] || fail "bin/vidud is not executable"
for size in "${icon_sizes[@]}"; do
  got=$(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/vidud.png")
  [[ $got == "PNG ${size}x$size" ]] || fail "the ${size}x$size icon is $got"
done
svg=$prefix/share/icons/hicolor/scalable/apps/vidud.svg
python3 -c 'import sys, xml.etree.ElementTree as T; sys.exit(T.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' "$svg" ||
  fail "the scalable icon is not an SVG document"
[[ $(identify -format '%wx%h' "$svg") == 64x64 ]] || fail "the scalable icon does not render at its 64x64 size"

# The manual page renders, without complaints, with its sections and the version.
command -v man >/dev/null || fail "man is not installed (Debian man-db)"
page=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/vidud.1" 2>"$work/man.err")
[[ ! -s $work/man.err ]] || fail "the manual page has faults: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "CODE PAGES" FILES ENVIRONMENT "EXIT STATUS"; do
  grep -qx "$section" <<<"$page" || fail "the manual page has no section $section"
done
grep -q -- "--version" <<<"$page" || fail "the manual page does not describe --version"
grep -q "vidud $version" <<<"$page" || fail "the manual page does not show version $version"

# The metainfo is what software centres read: it must validate (offline: no URL checks).
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed (Debian appstream)"
appstreamcli validate --no-net "$prefix/share/metainfo/org.tamrel.vidud.metainfo.xml" >"$work/appstream.out" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.out")"
grep -q '<launchable type="desktop-id">vidud.desktop</launchable>' "$prefix/share/metainfo/org.tamrel.vidud.metainfo.xml" ||
  fail "the metainfo does not name the installed desktop entry"

# The installed program answers --version without a display.
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/vidud" --version) == "vidud $version" ]] ||
  fail "the installed program's --version is not 'vidud $version'"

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
cd /
vidud=$prefix/bin/vidud start "$work/file.txt"
cd - >/dev/null
shot install-01-main
if [[ -f $prefix/share/vidud/vidud.hlp ]]; then
  press "$window" F1
  wait_window '^Help for' >/dev/null
  shot install-02-help root
fi
end_with_f3

# Uninstall as the README says: every file the manifest lists.
[[ $(wc -l < "$manifest") -ge 3 ]] || fail "the manifest lists too few files"
xargs -d '\n' rm -f < "$manifest"
left=$(find "$prefix" -type f)
[[ -z "$left" ]] || fail "left after uninstalling: $left"

# The Debian package: built with CPack, installed with apt-get as a user would, run, removed. This
# changes the machine, so it runs only as root, one test machine user at a time, and only where no
# vidud package is installed already. Nothing of it depends on a window manager: it is tried in the
# run without one only.
if [[ $e2e_wm != none ]]; then
  echo "install e2e: the Debian package is tried in the run without a window manager"
elif [[ $(id -u) != 0 ]]; then
  echo "install e2e: the Debian package is not tried (not root: apt-get cannot install it)"
elif dpkg-query -W -f='${Status}' vidud 2>/dev/null | grep -q "install ok installed"; then
  echo "install e2e: the Debian package is not tried (a vidud package is installed already)"
else
  command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps is not installed (Debian dpkg-dev)"
  exec 9>/tmp/vidud-package-test.lock
  flock 9
  (cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.out" 2>&1) ||
    fail "cpack: $(tail -20 "$work/cpack.out")"
  deb=$(find "$work/package" -maxdepth 1 -name "vidud_${version}_*.deb" | head -1)
  [[ -n $deb ]] || fail "cpack made no vidud_${version}_*.deb"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libpcre2-8-0; do
    grep -q "\b$lib\b" <<<"$depends" || fail "the package does not depend on $lib: $depends"
  done
  contents=$(dpkg-deb -c "$deb")
  for f in "${expected[@]}"; do grep -q "\./usr/$f\$" <<<"$contents" || fail "the package lacks /usr/$f"; done
  package_installed=yes
  (cd "$work/package" && apt-get install -y "./$(basename "$deb")" >"$work/apt.out" 2>&1) ||
    fail "apt-get install: $(tail -20 "$work/apt.out")"
  [[ $(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vidud --version) == "vidud $version" ]] ||
    fail "the packaged program's --version is not 'vidud $version'"
  man -w vidud >/dev/null 2>&1 || fail "man does not find the packaged manual page"
  apt-get remove -y vidud >"$work/apt.out" 2>&1 || fail "apt-get remove: $(tail -20 "$work/apt.out")"
  package_installed=""
  [[ ! -e /usr/bin/vidud ]] || fail "/usr/bin/vidud is still there after apt-get remove"
  echo "install e2e: the Debian package installed, ran and was removed"
fi
echo "install e2e: ok"
