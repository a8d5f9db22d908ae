#!/bin/sh
# Kills the writers of sample sets and replaced files 150 times each at random moments, then starts anew and checks
# that the next writes into the folder leave no draft behind.
#
#   tests/format/kill-writers.sh [BUILD_FOLDER]      default: build/release
#
# Not part of the test suite: it takes a minute or two and writes a few hundred megabytes.
set -eu
build=${1:-build/release}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export BT6_KILL_FOLDER="$folder/kills"
"$build/bin/format_tests" --gtest_also_run_disabled_tests --gtest_filter='KillLoop.DISABLED_WritersKilledMidway*'
"$build/bin/format_tests" --gtest_also_run_disabled_tests --gtest_filter='KillLoop.DISABLED_TheNextStart*'
