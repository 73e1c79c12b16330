#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: what a screen reader finds, read through AT-SPI on a private session bus and
# printed as a table of window, object, role and name. With Merlin's voice off, each of his
# sentences is announced once, whole, as a notification is; the alarm window offers no
# unnamed colour blocks; its selectors are named by what they select, not by their value.
# Runs inside scripts/headless.sh with $VELLORI_BIN; exits 77 when it cannot run here.
set -uo pipefail

name=accessibility_e2e
. "$(dirname "$0")/lib/desktop.sh"
needs_program
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "at-spi2-core is not installed"
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
needs_tools dbus-run-session xdotool xwininfo
# The accessibility bus is found through the session bus: a private one for this scenario.
if [ -z "${VELLORI_PRIVATE_SESSION_BUS:-}" ]; then
    VELLORI_PRIVATE_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

begin_scenario
export XDG_CONFIG_HOME=$work/config
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
launcher_pid=""
at_exit() { [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null; }
at_failure() { [ -f "$work/tree.tsv" ] && sed 's/^/  tree: /' "$work/tree.tsv"; }
tree() { "$python" "$(dirname "$0")/lib/accessible_tree.py" tree >"$work/tree.tsv" 2>"$work/tree.err"; }

"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
# His voice off: the balloon is then what a screen reader reads out.
mkdir -p "$XDG_CONFIG_HOME/vellori"
printf '[Character]\nvoice=false\n' >"$XDG_CONFIG_HOME/vellori/vellori.ini"

# Listening from before the start, as a screen reader would be.
"$python" "$(dirname "$0")/lib/accessible_tree.py" listen 40 >"$work/announced.tsv" 2>"$work/listen.err" &
listener_pid=$!
sleep 1
launch_program
wait_for 30 main_window >/dev/null || fail "the main window did not appear"
wait "$listener_pid"
echo "$name: shown to a screen reader in the first 40 s:"
sed 's/^/  /' "$work/announced.tsv"
for sentence in "Hi! I am Merlin." "Welcome to Vellori!"; do
    count=$(awk -F'\t' -v s="$sentence" '$1 == "alert" && $2 ~ s { n++ } END { print n + 0 }' "$work/announced.tsv")
    [ "$count" -eq 1 ] || fail "\"$sentence\" was announced $count times as an alert"
    awk -F'\t' -v s="$sentence" '$1 == "alert" && $2 ~ s && $2 != s && $2 != " " s { bad = 1 } END { exit bad }' \
        "$work/announced.tsv" || fail "\"$sentence\" was announced with other words"
done

# The alarm window: "Set &Alarm".
xdotool windowactivate --sync "$(main_window)" key alt+a
alarm_shown() { tree && awk -F'\t' '$3 == "combo box" && $5 == "showing" { found = 1 } END { exit !found }' "$work/tree.tsv"; }
wait_for 20 alarm_shown || fail "the alarm window's selectors did not show"
echo "$name: the program as a screen reader finds it (window, object, role, name, showing):"
sed 's/^/  /' "$work/tree.tsv"
unnamed=$(awk -F'\t' '$5 == "showing" && ($3 == "label" || $3 == "filler" || $3 == "panel" || $3 == "separator") && $4 == "" && $2 ~ /\/.*\/.*\// { print }' "$work/tree.tsv")
[ -z "$unnamed" ] || fail "unnamed decoration offered to screen readers: $unnamed"
selectors=$(awk -F'\t' '$3 == "combo box" && $5 == "showing" { print $4 }' "$work/tree.tsv")
[ "$(wc -l <<<"$selectors")" -eq 4 ] || fail "not the alarm window's four selectors: $selectors"
for expected in "Alarm hour" "Alarm minutes" "Alarm seconds" "Alarm AM or PM"; do
    grep -qxF "$expected" <<<"$selectors" || fail "no selector named \"$expected\": $selectors"
done
echo "$name: passed"
