#!/bin/sh
# Starts the standalone program on a session again and again, ends it at a random moment with SIGKILL, SIGINT, SIGTERM
# or SIGHUP, and checks each time that the next start finds the session: the lanes' sets, the mix and the recording.
#
#   tests/e2e/standalone/kill-at-random.sh [BUILD_FOLDER] [ROUNDS]      defaults: build/release and 100
#
# Not part of the test suite: it takes some minutes.
set -eu
build=${1:-build/release}
export BT6_KILL_ROUNDS=${2:-100}
exec xvfb-run -a "$build/bin/e2e_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='ProgramSession.DISABLED_ComesBackAfterKillsAtRandomMoments'
