#!/usr/bin/env python3
"""scripts/own-display: each command on an X server of its own, gone when the command ends."""

import os
import pathlib
import subprocess
import time
import unittest

LAUNCHER = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'own-display'

# Prints the display, its server's process (the launcher's child) and whether the server answers, then ends with the
# status it is given.
PROBE = 'echo "$DISPLAY"; pgrep -P "$PPID" -x Xvfb; xdpyinfo >/dev/null 2>&1 && echo answers; exit "$0"'
# The same, but it kills the launcher, as a time limit that reaches no further would.
KILLING_PROBE = PROBE.replace('exit "$0"', 'kill -KILL "$PPID"')


def run(status, count=1, probe=PROBE):
    """Starts the probe under `count` launchers at once; answers each one's (status, display, server, answered)."""
    runs = [subprocess.Popen([str(LAUNCHER), 'sh', '-c', probe, str(status)], stdout=subprocess.PIPE, text=True)
            for _ in range(count)]
    results = []
    for process in runs:
        output, _ = process.communicate(timeout=60)
        lines = output.split() + ['', '']
        results.append((process.returncode, lines[0], int(lines[1] or 0), 'answers' in lines))
    return results


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


class OwnDisplay(unittest.TestCase):
    def test_gives_the_command_a_server_that_ends_with_it_and_passes_its_status_on(self):
        for status in (0, 7):
            [(code, display, server, answered)] = run(status)
            self.assertEqual(code, status)
            self.assertRegex(display, r'^:\d+$')
            self.assertTrue(answered, display)
            self.assertGreater(server, 0)
            self.assertFalse(running(server), f'the server of {display} outlived its command')

    def test_the_server_ends_with_a_killed_launcher_and_holds_none_of_its_output(self):
        # communicate() returns only once nothing holds the output pipe.
        [(code, display, server, answered)] = run(0, probe=KILLING_PROBE)
        self.assertEqual(code, -9)
        self.assertTrue(answered, display)
        for _ in range(100):
            if not running(server):
                break
            time.sleep(0.05)
        self.assertFalse(running(server), f'the server of {display} outlived its launcher')

    def test_commands_started_together_get_displays_of_their_own(self):
        results = run(0, count=4)
        self.assertTrue(all(code == 0 and answered for code, _, _, answered in results), results)
        displays = [display for _, display, _, _ in results]
        self.assertEqual(len(set(displays)), len(displays), displays)


if __name__ == '__main__':
    unittest.main()
