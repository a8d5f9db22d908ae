#!/bin/sh
# Exports a session with the plug-in through Ardour's own exporter again and again, and prints how many exports
# finished, left a file with no frames, gave the first render bit for bit, crashed on glibc's heap check or another
# signal, exited without saying that they were done, and hung.
#
#   tests/e2e/ardour/export-repeatedly.sh [SESSION] [BUILD_FOLDER] [COUNT] [SECONDS]
#
# SESSION is InDrumMode, InKitMode, WithAHostedSynth, WithoutThePlugIn (the Drum-mode session with the plug-in taken
# off its track, to compare) or '*' for all four in turn (the default); BUILD_FOLDER is build/release, COUNT 50
# exports of each, SECONDS 60 for one export before it counts as hung.
#
# Not part of the test suite: it takes some minutes, and a race in the host shows only in many runs.
set -eu
session=${1:-*}
build=${2:-build/release}
export BT6_ARDOUR_EXPORTS=${3:-50}
export BT6_ARDOUR_EXPORT_SECONDS=${4:-60}
exec xvfb-run -a "$build/bin/e2e_tests" --gtest_also_run_disabled_tests \
    --gtest_filter="ArdourExports.DISABLED_$session"
