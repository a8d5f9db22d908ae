"""Renders the labelled hit windows from which train_hit_embedding learns; docs/hit-embedding.md has the recipe.

    examples.py RENDER_STROKE OUT_FOLDER [--seed N] [--count N] [--held-out-count N]

Writes OUT_FOLDER/training.bin and OUT_FOLDER/held-out.bin. Each holds windows of 10240 samples at 44.1 kHz, the
audio that the hit-spectrum analyzer hands the network, with the hit's onset 1411 samples in.

The seven classes:
  0 kick, 1 snare (and cross-stick), 2 hi-hat, 3 tom, 4 ride, 5 crash: a stroke that stands out from what sounded
    before it, rising at least RISE_OF_A_STROKE_DB over the 30 ms ahead of its onset; of the drums with skins (kick,
    snare, tom) only the louder strokes, of the cymbals any;
  6 no full stroke: a soft stroke of a drum with a skin (a ghost note), alone or in the ring of a loud one, or a
    window that starts inside a sound with nothing new in it. Such a hit does not sound like the strokes around it.
"""

import argparse
import struct
import subprocess
import sys
from pathlib import Path

import numpy as np
import scipy.signal

sys.path.append(str(Path(__file__).parents[1] / "training"))
import sounds

RATE = sounds.RATE
WINDOW = 10240
ONSET = 1411
CONTEXT = int(0.9 * RATE)  # the most that a stroke before the hit may lead it
NO_FULL_STROKE = 6
CLASS_OF_ROLE = dict(kick=0, snare=1, stick=1, closed=2, pedal=2, half=2, open=2, tom=3, ride=4, bell=4, crash=5)

SKINS = (0, 1, 3)
RISE_OF_A_STROKE_DB = 15.0
RISE_MS = 30

# Of a recorded drum's layers, softest first, this share at either end is soft or full; the middle is left out.
SOFT_SHARE = 0.4

# The test signals of the product use the synthesizer's first seed, so training never hears it.
SYNTH_SEEDS = range(2, 8)
SYNTH_SOFT_FORCES = (0.3, 0.4, 0.5, 0.6, 0.65)
SYNTH_FULL_FORCES = (0.8, 0.9, 1.0)

MAGIC = b"BT6HITEX"


def synthesized(render_stroke):
    """The synthesizer's drums, one instrument for each seed, with soft strokes and then full ones."""
    untuned = [(role, 128) for role in ("kick", "snare", "closed", "pedal", "half", "open", "ride", "crash")]
    for role, pitch_hz in untuned + [("tom", hz) for hz in (88, 128, 176)]:
        for seed in SYNTH_SEEDS:
            layers = []
            for force in SYNTH_SOFT_FORCES + SYNTH_FULL_FORCES:
                settings = (sounds.STEM_OF[role], force, seed, sounds.OPENNESS_OF.get(role, 0), int(role == "pedal"),
                            pitch_hz)
                output = subprocess.run([render_stroke, *map(str, settings)], check=True, capture_output=True).stdout
                layers.append(sounds._trimmed(np.frombuffer(output, "<f4")[None], RATE))
            instrument = sounds.Instrument(f"Synthesized {seed}", f"{role} {pitch_hz}", role, layers)
            instrument.soft_count = len(SYNTH_SOFT_FORCES)
            yield instrument


class Drum:
    """Mono layers at peak 1: the soft strokes and the full ones. A drum with too few layers has no soft strokes."""

    def __init__(self, instrument):
        layers = [layer.mean(0) for layer in instrument.layers]
        layers = [layer / np.abs(layer).max() for layer in layers if np.abs(layer).max() > 0]
        soft = getattr(instrument, "soft_count", int(len(layers) * SOFT_SHARE))
        self.soft = layers[:soft]
        self.full = layers[len(layers) - max(soft, 1) :] if soft else layers
        self.all = layers


def by_class(instruments):
    """Drums grouped by class."""
    classes = [[] for _ in range(NO_FULL_STROKE)]
    for each in instruments:
        if each.role in CLASS_OF_ROLE and any(np.abs(layer).max() > 0 for layer in each.layers):
            classes[CLASS_OF_ROLE[each.role]].append(Drum(each))
    return classes


def pick(rng, items):
    return items[rng.integers(len(items))]


def db(value):
    return 20 * np.log10(max(value, 1e-9))


def rise_db(scene, onset):
    span = RISE_MS * RATE // 1000
    return db(np.abs(scene[onset : onset + span]).max()) - db(np.abs(scene[onset - span : onset]).max())


def varied(rng, audio):
    """Another drum of the same kind: retuned by up to a third, darker or thinner, as other drums and microphones are."""
    speed = 2 ** rng.uniform(-0.3, 0.3)
    audio = np.interp(np.arange(0, len(audio) - 1, speed), np.arange(len(audio)), audio)
    if rng.random() < 0.5:
        cutoff = rng.uniform(2000, 14000)
        audio = scipy.signal.lfilter(*scipy.signal.butter(1, cutoff, fs=RATE), audio)
    if rng.random() < 0.3:
        cutoff = rng.uniform(40, 300)
        audio = scipy.signal.lfilter(*scipy.signal.butter(1, cutoff, "high", fs=RATE), audio)
    return audio / max(np.abs(audio).max(), 1e-9)


def place(scene, audio, start, gain):
    end = min(len(scene), start + len(audio))
    if end > start:
        scene[start:end] += gain * audio[: end - start]


def background(rng, length):
    """Room noise, a little darker than white."""
    noise = rng.standard_normal(length)
    return np.convolve(noise, [0.5, 0.3, 0.2], "same") * 10 ** (rng.uniform(-80, -55) / 20)


def stroke_example(rng, classes, label):
    """A stroke of the class, alone or after others that it clearly rises above."""
    onset = CONTEXT
    for _ in range(20):
        drum = pick(rng, classes[label])
        layer = varied(rng, pick(rng, drum.full if label in SKINS else drum.all))
        scene = background(rng, CONTEXT + WINDOW)
        place(scene, layer, onset + int(rng.integers(-88, 89)), 1.0)
        for _ in range(rng.integers(0, 3)):
            lead = int(rng.uniform(0.08, 0.85) * RATE)
            other = varied(rng, pick(rng, pick(rng, pick(rng, classes)).all))
            place(scene, other, onset - lead, 10 ** (rng.uniform(-30, 3) / 20))
        if rng.random() < 0.25:  # another drum heard at the same moment, as through a neighbouring microphone
            other = varied(rng, pick(rng, pick(rng, pick(rng, classes)).all))
            place(scene, other, onset + int(rng.integers(-220, 221)), 10 ** (rng.uniform(-36, -18) / 20))
        if rise_db(scene, onset) >= RISE_OF_A_STROKE_DB:
            return scene
    return None


def ghost_example(rng, classes):
    """A soft stroke of a drum with a skin, often shortly after a loud one; or a window that starts inside a sound."""
    onset = CONTEXT
    scene = background(rng, CONTEXT + WINDOW)
    if rng.random() < 0.75:
        drum = pick(rng, [each for label in SKINS for each in classes[label] if each.soft])
        variation = int(rng.integers(1 << 30))  # the loud and the soft stroke are varied alike: they are of one drum
        if rng.random() < 0.6:
            loud = varied(np.random.default_rng(variation), pick(rng, drum.full))
            place(scene, loud, onset - int(rng.uniform(0.1, 0.6) * RATE), 1.0)
        soft = varied(np.random.default_rng(variation), pick(rng, drum.soft))
        place(scene, soft, onset + int(rng.integers(-88, 89)), 10 ** (rng.uniform(-22, -8) / 20))
        return scene
    sound = varied(rng, pick(rng, pick(rng, pick(rng, classes)).all))
    place(scene, sound, onset - int(rng.uniform(0.04, 0.4) * RATE), 1.0)
    return scene if rise_db(scene, onset) <= 0 else None


def examples(rng, classes, count):
    made = 0
    while made < count:
        label = int(rng.integers(NO_FULL_STROKE + 2))
        label = min(label, NO_FULL_STROKE)  # the last class has two kinds of hit, so it is drawn twice as often
        scene = ghost_example(rng, classes) if label == NO_FULL_STROKE else stroke_example(rng, classes, label)
        if scene is not None:
            made += 1
            yield label, scene[CONTEXT - ONSET : CONTEXT - ONSET + WINDOW].astype("<f4")


def write(path, rng, classes, count):
    with open(path, "wb") as out:
        out.write(MAGIC + struct.pack("<III", count, WINDOW, ONSET))
        for label, window in examples(rng, classes, count):
            out.write(struct.pack("<B", label) + window.tobytes())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("render_stroke")
    parser.add_argument("out", type=Path)
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--count", type=int, default=12000)
    parser.add_argument("--held-out-count", type=int, default=2800)
    options = parser.parse_args()
    options.out.mkdir(parents=True, exist_ok=True)

    recorded = [each for kit, family in sounds.TRAINING_KITS.items() for each in sounds.hydrogen_kit(kit, family)]
    training = by_class(recorded + list(synthesized(options.render_stroke)))
    held_out = by_class(each for kit in sounds.HELD_OUT_KITS for each in sounds.hydrogen_kit(kit))
    for name, classes in (("training", training), ("held out", held_out)):
        print(name, "instruments by class:", [len(each) for each in classes])
    write(options.out / "training.bin", np.random.default_rng((options.seed, 0)), training, options.count)
    write(options.out / "held-out.bin", np.random.default_rng((options.seed, 1)), held_out, options.held_out_count)


if __name__ == "__main__":
    main()
