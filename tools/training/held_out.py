"""Records the kits that training never hears, for the benchmark. It needs no torch.

    held_out.py FILE [--tuning]

With --tuning it records training's own kits instead, at seeds that neither training nor the held-out tracks use:
rules of the decision after the network are sought on these, so that the held-out tracks stay a judge.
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
from sounds import HELD_OUT_KITS, TRAINING_KITS, hydrogen_kit

TRACKS_PER_KIT, SECONDS, SEED = 6, 20, 1 << 21
# Shorter, so that the file stays under what the benchmark reads.
TUNING_TRACKS_PER_KIT, TUNING_SECONDS, TUNING_SEED = 2, 15, 1 << 22


def recordings(kits, tracks_per_kit, seconds, seed):
    for number, kit in enumerate(kits):
        instruments = list(hydrogen_kit(kit))
        for track in range(tracks_per_kit):
            yield record(instruments, np.random.default_rng((seed, number, track)), seconds, variety=0)


if __name__ == "__main__":
    tuning = "--tuning" in sys.argv[2:]
    chosen = recordings(TRAINING_KITS, TUNING_TRACKS_PER_KIT, TUNING_SECONDS, TUNING_SEED) if tuning else \
        recordings(HELD_OUT_KITS, TRACKS_PER_KIT, SECONDS, SEED)
    tensors = ((each.stems, np.array([(note.stem, note.seconds, note.force) for note in each.notes]))
               for each in chosen)
    checkpoint.write(sys.argv[1], dict(enumerate(itertools.chain.from_iterable(tensors))))
