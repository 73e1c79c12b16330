#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: `cmake --install` into a temporary prefix puts the program, its data, the menu
# entry, icons, metainfo, manual page and licence in place; the desktop file and metainfo
# validate; the installed program, moved to another folder with the source tree's assets
# hidden, comes up on the display from its own ../share/vellori (with a Wayland session's
# variables set, through X11); --help and --version answer without a display; a build
# configured as the README installs and packages it compiles and links with Debian's
# hardening; the Debian package builds, its manual page names /usr, and lintian finds no
# error or warning in it (nor missing hardening, when the build it packages is hardened).
# The media module loads from the moved prefix only when the media centre opens.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=install_e2e
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib/desktop.sh"
needs_program
needs_tools cmake xdotool desktop-file-validate appstreamcli identify man
build=$(dirname "$VELLORI_BIN")
[ -f "$build/CMakeCache.txt" ] || skip "$build is not a CMake build folder"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

begin_scenario
# --- the installed files
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
prefix=$work/prefix
module=$(cd "$prefix" && ls lib*/vellori/vellori-media.so lib/*/vellori/vellori-media.so 2>/dev/null | head -n1)
[ -n "$module" ] || fail "the media module was not installed under lib/<architecture>/vellori"
for file in bin/vellori "$module" share/vellori/Merlin.acs share/vellori/alarm.wav \
            share/applications/org.vellori.Vellori.desktop share/metainfo/org.vellori.Vellori.metainfo.xml \
            share/icons/hicolor/scalable/apps/vellori.svg share/man/man1/vellori.1.gz share/doc/vellori/LICENSE \
            share/dbus-1/interfaces/org.vellori.Vellori.Merlin1.xml share/dbus-1/services/org.vellori.Vellori.service; do
    [ -s "$prefix/$file" ] || fail "$file was not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/vellori.png
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} PNG icon at $icon"
done
[ -z "$(find "$prefix/share/vellori" -name '*.py' -o -name sources)" ] || fail "the asset generators were installed"
desktop-file-validate "$prefix/share/applications/org.vellori.Vellori.desktop" || fail "the desktop file is not valid"
grep -qx 'Icon=vellori' "$prefix/share/applications/org.vellori.Vellori.desktop" || fail "the desktop file names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/org.vellori.Vellori.metainfo.xml" >"$work/metainfo.log" 2>&1 \
    || { cat "$work/metainfo.log"; fail "the metainfo is not valid"; }
grep -qx "Exec=$prefix/bin/vellori" "$prefix/share/dbus-1/services/org.vellori.Vellori.service" \
    || fail "the bus would not start the installed program"
man -l "$prefix/share/man/man1/vellori.1.gz" 2>/dev/null | grep -q -- '--version' || fail "the manual page does not read"
# Its FILES section names the data folder under the prefix installed to.
zcat "$prefix/share/man/man1/vellori.1.gz" | grep -qxF ".I $prefix/share/vellori/" \
    || fail "the manual page names another data folder: $(zcat "$prefix/share/man/man1/vellori.1.gz" | grep -A1 '^.SH FILES')"
echo "$name: installed files in place and valid"

# --- the installed program, moved away from where it was installed and built
mv "$prefix" "$work/moved"
program=$work/moved/bin/vellori

# --help and --version print and end at once, with no display at all.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program" --help); status=$?
[ "$status" -eq 0 ] && grep -q '^Usage: vellori' <<<"$help" || fail "--help: status $status, printed: $help"
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program" --version); status=$?
[ "$status" -eq 0 ] && [ "$answer" = "vellori $version" ] || fail "--version: status $status, printed: $answer"
# No desktop, or a Wayland one without XWayland: said plainly, status 1.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program" 2>&1); status=$?
[ "$status" -eq 1 ] && grep -q 'needs a graphical desktop' <<<"$answer" || fail "no desktop: status $status, printed: $answer"
answer=$(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-0 timeout 10 "$program" 2>&1); status=$?
[ "$status" -eq 1 ] && grep -q 'needs XWayland' <<<"$answer" || fail "Wayland without XWayland: status $status, printed: $answer"
answer=$(timeout 20 "$program" --frobnicate 2>&1); status=$?
[ "$status" -eq 2 ] && grep -q "unknown argument '--frobnicate'" <<<"$answer" || fail "unknown argument: status $status, printed: $answer"
echo "$name: --help, --version and the refusals answer"

# The source tree's assets are hidden from the program where this machine allows it (a
# private mount namespace), so only its own ../share/vellori can serve it.
hide=()
if unshare --mount true 2>/dev/null; then
    hide=(unshare --mount sh -c 'mount -t tmpfs -o ro hidden "$0" && exec "$@"' "$root/assets")
else
    echo "$name: note: cannot hide the source tree here (no mount namespace); the moved prefix still shows the look-up"
fi
# A Wayland session's variables, with an X display beside them: the program takes X11.
env -u VELLORI_ASSETS -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-vellori-test XDG_SESSION_TYPE=wayland \
    "${hide[@]}" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
# Main is shown after the splash has loaded Merlin.
main_shown() { main_window >/dev/null; }
wait_for 30 main_shown || fail "the installed program's main window did not appear"
kill -0 "$program_pid" 2>/dev/null || fail "the installed program ended"
echo "$name: the installed program came up from its own data"
# The media stack is loaded only when the media centre opens, from the installed module.
media_stack='libQt6Multimedia|libgstreamer-1.0|vellori-media.so'
grep -qE "$media_stack" "/proc/$program_pid/maps" && fail "the media stack is loaded before the media centre opens"
main=$(main_window)
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key --window "$main" alt+u; sleep 0.3; xdotool key m   # Functions > Hear Music
media_centre() { shown_windows --name '^Media Center$' | head -n1 | grep .; }
wait_for 20 media_centre >/dev/null || fail "the media centre did not open"
module_loaded() { grep -qF "$(realpath "$work/moved/$module")" "/proc/$program_pid/maps"; }
wait_for 10 module_loaded || fail "the media centre did not load $work/moved/$module: $(grep -i media "$work/program.log")"
grep -q libQt6Multimedia "/proc/$program_pid/maps" || fail "the media module did not bring Qt Multimedia"
echo "$name: the media centre loaded the installed media module"
kill "$program_pid"; wait "$program_pid" 2>/dev/null; program_pid=""

# --- the hardening of the builds the README installs and packages (configured only: the
# test build is not hardened, so that its compiler cache stays shared with the others)
cmake -S "$root" -B "$work/package-build" -DVELLORI_TESTS=OFF >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; fail "the package build does not configure"; }
grep -qx 'VELLORI_HARDENING:BOOL=ON' "$work/package-build/CMakeCache.txt" || fail "the package build is not hardened"
for flags in "$work"/package-build/CMakeFiles/*.dir/flags.make; do
    target=$(basename "$(dirname "$flags")" .dir)
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Werror=format-security; do
        grep -qe "$flag" "$flags" || fail "$target compiles without $flag in the package build"
    done
done
link=$(cat "$work/package-build/CMakeFiles/vellori.dir/link.txt")
for flag in -pie -z,relro -z,now; do
    grep -qe "$flag" <<<"$link" || fail "vellori links without $flag in the package build"
done
echo "$name: the package build compiles and links with Debian's hardening"

# --- the Debian package
if command -v dpkg-shlibdeps >/dev/null && command -v lintian >/dev/null; then
    (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
    package=$(ls "$work/package"/vellori_*.deb 2>/dev/null | head -n1)
    [ -n "$package" ] || fail "cpack made no vellori_*.deb"
    depends=$(dpkg-deb -f "$package" Depends)
    # What Qt loads at run time is not found by the library scan: it must be named.
    for needed in libqt6multimedia6 libqt6svg6 gstreamer1.0-plugins-good gstreamer1.0-pulseaudio espeak-ng-data; do
        grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
    done
    dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/dbus-1/services/org.vellori.Vellori.service 2>/dev/null \
        | grep -qx 'Exec=/usr/bin/vellori' || fail "the package's bus service file does not start /usr/bin/vellori"
    dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/man/man1/vellori.1.gz | zcat | grep -qxF '.I /usr/share/vellori/' \
        || fail "the package's manual page does not name /usr/share/vellori/"
    # Errors, warnings, and the hardening that Debian gives its binaries (informational tags).
    lintian --tag-display-limit 0 --display-info "$package" >"$work/lintian.log" 2>&1
    faults='^[EW]:'
    # A build made with the distribution's hardening (the installed and packaged builds) has all of it.
    grep -qx 'VELLORI_HARDENING:BOOL=ON' "$build/CMakeCache.txt" && faults='^[EW]:|hardening'
    if grep -qE "$faults" "$work/lintian.log"; then cat "$work/lintian.log"; fail "lintian finds faults in the package"; fi
    echo "$name: $(basename "$package") built; lintian: no errors or warnings$([ "$faults" = '^[EW]:' ] || echo ", no missing hardening") ($(grep -c '^[IP]:' "$work/lintian.log") notes)"
else
    echo "$name: note: dpkg-shlibdeps or lintian is missing; the package was not checked"
fi
echo "$name: passed"
