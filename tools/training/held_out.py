"""Records the kits that training never hears, for the benchmark. It needs no torch.

    held_out.py FILE

FILE is a checkpoint with two tensors per track: [7, frame] stems, then a row of lane, seconds and force per note.
The drums keep their own tuning and tone; balance, microphones, room, compression, saturation, level and noise vary
as they do in training, but the rooms are only made-up ones, never the recorded rooms that training plays.
"""

import itertools
import sys
from pathlib import Path

sys.path.append(str(Path(__file__).parents[1] / "weights" / "python"))

import numpy as np

import checkpoint
from recording import record
from sounds import HELD_OUT_KITS, hydrogen_kit

TRACKS_PER_KIT, SECONDS, SEED = 6, 20, 1 << 21


def recordings():
    for number, kit in enumerate(HELD_OUT_KITS):
        instruments = list(hydrogen_kit(kit))
        for track in range(TRACKS_PER_KIT):
            yield record(instruments, np.random.default_rng((SEED, number, track)), SECONDS, variety=0)


if __name__ == "__main__":
    tensors = ((each.stems, np.array([(note.stem, note.seconds, note.force) for note in each.notes]))
               for each in recordings())
    checkpoint.write(sys.argv[1], dict(enumerate(itertools.chain.from_iterable(tensors))))
