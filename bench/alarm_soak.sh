#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The alarm soak over a whole day of program time (about 75 minutes): the end-to-end soak
# scenario with its day plan, inside a private headless display and sound server. Prints
# how many alarms and reminders were armed, rang, were missed or rang twice, and the
# resident memory after the second ring and at the end.
# Usage: bench/alarm_soak.sh [path/to/vellori]   (default: build/vellori)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VELLORI_BIN=${1:-$root/build/vellori}
export VELLORI_ASSETS=${VELLORI_ASSETS:-$root/assets}
export VELLORI_SOAK_PLAN=day
exec "$root/scripts/headless.sh" bash "$root/tests/e2e/alarm_soak_e2e.sh"
