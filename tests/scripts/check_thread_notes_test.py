#!/usr/bin/env python3
"""scripts/check-thread-notes on one header of a small tree."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-thread-notes'


def check(header):
    with tempfile.TemporaryDirectory() as root:
        path = pathlib.Path(root, 'src', 'lib', 'Thing.h')
        path.parent.mkdir(parents=True)
        path.write_text(header)
        run = subprocess.run([sys.executable, str(CHECKER), root], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


class CheckThreadNotes(unittest.TestCase):
    def test_passes_the_five_forms_and_prose(self):
        header = '\n'.join([
            '/// Audio thread. Exceptions say so.',
            'class Thing {',
            'public:',
            '    /// Audio thread.',
            '    void render() noexcept;',
            '    /// Message thread. Every tick.',
            '    void poll();',
            '    /// Any thread.',
            '    bool ready() const noexcept;',
            '    /// Not the audio thread. With it held out.',
            '    void prepare();',
            '    /// Worker thread (bt6 library). One job at a time.',
            '    void run();',
            '    /// @name Not the audio thread.',
            '    /// The results arrive later on the message thread, or never when the owner has gone.',
            '    void post();',
            '    /// The reader waits for the',
            '    /// message thread, under the state lock.',
            '    void wait();',
            '};',
            ''])
        code, output = check(header)
        self.assertEqual(code, 0, output)

    def test_lists_each_other_wording(self):
        cases = [
            '    /// Not on the audio thread.',
            '    /// Any thread but the audio thread. It locks.',
            '    /// Message thread only.',
            '    /// Audio thread, once per block.',
            '    /// @name Any thread',
            '    // Message thread; the loadout must outlive it.',
            '    /// Called on the message thread after a change.',
            '    /// Realtime-safe.',
            '    /// [audio] Renders.',
            '    /// @name Audio side: before a block',
            '    /// @name Control: set-up',
            '    /// With the audio thread held out.',
            "    /// Owner's thread. Stops the body.",
            '    /// Worker thread. Scans.',
            '    /// Renders a block. Audio thread.',
        ]
        for note in cases:
            with self.subTest(note):
                code, output = check(f'class Thing {{\npublic:\n{note}\n    void call();\n}};\n')
                self.assertEqual(code, 1, output)
                self.assertIn('src/lib/Thing.h:3: ' + note.strip().removeprefix('///').removeprefix('//').strip()
                              .removeprefix('@name ').strip(), output)


if __name__ == '__main__':
    unittest.main()
