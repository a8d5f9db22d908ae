#!/bin/sh
# Exports one session with the plug-in through Ardour's own exporter again and again, and prints how many failed.
#
#   tests/e2e/ardour/export-repeatedly.sh [BUILD_FOLDER] [COUNT]      defaults: build/release and 50
#
# Not part of the test suite: it takes some minutes, and a race in the host shows only in many runs.
set -eu
build=${1:-build/release}
export BT6_ARDOUR_EXPORTS=${2:-50}
exec xvfb-run -a "$build/bin/e2e_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='Ardour.DISABLED_ExportsTheSameRenderEveryTime'
