#!/bin/sh
# Kills the writers of sample sets and replaced files 150 times each at random moments, and the set editor's new
# sets, the measuring rewrite and the settings 120 times each, then starts anew and checks that the next writes into
# their folders leave no draft behind.
#
#   tests/format/kill-writers.sh [BUILD_FOLDER]      default: build/release
#
# Not part of the test suite: it takes a few minutes and writes a few hundred megabytes.
set -eu
build=${1:-build/release}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export BT6_KILL_FOLDER="$folder/kills"
for suite in "format_tests KillLoop" "ui_qubedit_logic_tests KilledWrites"; do
    set -- $suite
    "$build/bin/$1" --gtest_also_run_disabled_tests --gtest_filter="$2.DISABLED_*Killed*:$2.DISABLED_*KilledMidway*"
    "$build/bin/$1" --gtest_also_run_disabled_tests --gtest_filter="$2.DISABLED_TheNextStart*"
done
