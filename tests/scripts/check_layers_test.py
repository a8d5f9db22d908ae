#!/usr/bin/env python3
"""scripts/check-layers on small trees of three libraries: low, mid (links low) and high (links mid)."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-layers'

ORDER = 'add_subdirectory(low)\nadd_subdirectory(mid)\nadd_subdirectory(mid/extra)\nadd_subdirectory(high)\n'
LIBRARIES = {
    'low/CMakeLists.txt': 'bt6_library(low LINK Threads::Threads)\n',
    'mid/CMakeLists.txt': '# Links bt6_high in a comment only.\nbt6_library(mid LINK bt6_low EXCEPT extra)\n',
    'mid/extra/CMakeLists.txt': 'bt6_library(mid_extra GUI LINK bt6_low)\n',
    'high/CMakeLists.txt': 'bt6_library(high LINK bt6_mid)\n',
    'low/Low.h': '#pragma once\n#include <vector>\n#include <low/deep/Deep.h>\n',
    'low/deep/Deep.h': '#pragma once\n#include "low/Low.h"\n',
    'mid/Mid.h': '#pragma once\n#include "low/deep/Deep.h"\n#include "Near.h"\n',
    'mid/Near.h': '#pragma once\n',
    'mid/extra/Extra.h': '#pragma once\n#include "low/Low.h"\n',
    'high/High.cpp': '#include "high/High.h"\n#include "mid/Mid.h"\n#include "low/Low.h"\n',
    'high/High.h': '#pragma once\n',
}


def check(changes):
    """Runs the checker on the tree with `changes` (path to text, or None to remove) applied."""
    files = {**LIBRARIES, **changes}
    with tempfile.TemporaryDirectory() as root:
        for relative, text in files.items():
            if text is None:
                continue
            path = pathlib.Path(root, 'src', relative)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        pathlib.Path(root, 'src', 'CMakeLists.txt').write_text(files.get('CMakeLists.txt', ORDER))
        run = subprocess.run([sys.executable, str(CHECKER), root], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


class CheckLayers(unittest.TestCase):
    def test_passes_includes_of_own_and_linked_libraries(self):
        code, output = check({})
        self.assertEqual(code, 0, output)
        self.assertIn('4 libraries', output)

    def test_fails_each_include_against_the_order(self):
        cases = [
            ('an upward include', 'low/Low.h', '#pragma once\n#include "mid/Mid.h"\n',
             'src/low/Low.h:2: includes "mid/Mid.h" of mid, which low does not link'),
            ('a lower library that is not linked', 'mid/extra/Extra.h', '#pragma once\n#include "mid/Mid.h"\n',
             'src/mid/extra/Extra.h:2: includes "mid/Mid.h" of mid, which mid/extra does not link'),
            ('an upward include in angle brackets', 'low/Low.h', '#pragma once\n#include <mid/Mid.h>\n',
             'src/low/Low.h:2: includes "mid/Mid.h" of mid, which low does not link'),
            ('a nested library from its parent', 'mid/Near.h', '#pragma once\n#  include "mid/extra/Extra.h"\n',
             'src/mid/Near.h:2: includes "mid/extra/Extra.h" of mid/extra, which mid does not link'),
            ('a library that is not linked', 'high/High.h', '#pragma once\n#include "mid/extra/Extra.h"\n',
             'src/high/High.h:2: includes "mid/extra/Extra.h" of mid/extra, which high does not link'),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                code, output = check({path: text})
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)
                self.assertIn('1 against the order', output)

    def test_fails_a_link_to_a_library_that_stands_later(self):
        code, output = check({'low/CMakeLists.txt': 'bt6_library(low LINK bt6_high)\n'})
        self.assertEqual(code, 1, output)
        self.assertIn('src/low/CMakeLists.txt: links high, which does not stand before it', output)


if __name__ == '__main__':
    unittest.main()
