#!/bin/sh
# Exports a session with the plug-in through Ardour's own exporter again and again, and prints how many exports
# finished, left a file with no frames, gave the first render bit for bit, gave it bit for bit but earlier or later
# in the file (the host's placing, not the plug-in's sound), rang the plug-in's set after every hit of the song, the
# first one too, crashed on glibc's heap check or another signal, exited without saying that they were done, and hung.
#
#   tests/e2e/ardour/export-repeatedly.sh [SESSION] [BUILD_FOLDER] [COUNT] [SECONDS] [STACKS_FOLDER]
#
# SESSION is InDrumMode, InKitMode, WithAHostedSynth, WithoutThePlugIn (the Drum-mode session with the plug-in taken
# off its track, to compare) or '*' for all four in turn (the default); BUILD_FOLDER is build/release, COUNT 50
# exports of each, SECONDS 60 for one export before it counts as hung. With STACKS_FOLDER, every exporter that is
# still running after two thirds of SECONDS leaves there the stacks of all its threads, as gdb sees them, in
# <pid>.txt before it is killed: which threads wait, and on what, shows whose lock a hang is. With BT6_ARDOUR_KEEP
# set to a folder, each export leaves there, in export-<n>/, its render, the plug-in's diagnostic log and its data
# folder (telemetry and the like), so an odd render can be set beside an ordinary one.
#
# Not part of the test suite: it takes some minutes, and a race in the host shows only in many runs.
set -eu
session=${1:-*}
build=${2:-build/release}
export BT6_ARDOUR_EXPORTS="${3:-50}"
export BT6_ARDOUR_EXPORT_SECONDS="${4:-60}"
stacks=${5:-}

[ -z "$stacks" ] && exec xvfb-run -a "$build/bin/e2e_tests" --gtest_also_run_disabled_tests \
    --gtest_filter="ArdourExports.DISABLED_$session"

mkdir -p "$stacks"
xvfb-run -a "$build/bin/e2e_tests" --gtest_also_run_disabled_tests --gtest_filter="ArdourExports.DISABLED_$session" &
runner=$!

descendants() {
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

patience=$((BT6_ARDOUR_EXPORT_SECONDS * 2 / 3))
while kill -0 "$runner" 2>/dev/null; do
    for process in $(descendants "$runner"); do
        [ "$(cat "/proc/$process/comm" 2>/dev/null)" = ardour7-export ] || continue
        [ -e "$stacks/$process.txt" ] && continue
        age=$(ps -o etimes= -p "$process" | tr -d ' ')
        if [ -z "$age" ] || [ "$age" -lt "$patience" ]; then
            continue
        fi
        gdb -p "$process" -batch -ex 'set pagination off' -ex 'thread apply all bt' >"$stacks/$process.txt" 2>&1 || true
        echo "an export still running after $age s: the stacks of its threads are in $stacks/$process.txt"
    done
    sleep 2
done
wait "$runner"
