"""Fits the tables of the library's maps, tags and distances, and scores them on kits that the fit has not heard.

    make build TARGET=render_stroke
    /usr/bin/python3 tools/similarity/fit.py build/release/bin/render_stroke src/library/similarity/FittedTables.cpp
    make format
"""

import sys
from dataclasses import dataclass
from pathlib import Path

import numpy as np

from features import RATE, measure

sys.path.append(str(Path(__file__).parents[1] / "training"))
import sounds

CLASSES = ("kick", "snare", "hi-hat", "tom", "cymbal")
CLASS_OF = dict(kick=0, snare=1, stick=1, closed=2, pedal=2, half=2, open=2, tom=3, ride=4, bell=4, crash=4)
ELECTRONIC_KITS = ("ElectricEmpireKit", "HardElectro1", "TR808EmulationKit", "VariBreaks")

# Of a hit in a recorded track, only this much is kept.
RECORDED_SECONDS = 0.22

# A drum of the class that is neither near nor far shows this closeness.
TYPICAL_CLOSENESS = 0.35

# The standard deviations of the shared map, which shows 16 units to each side and 8 up and down.
MAP_SPREAD = (6.0, 3.0)

# The tag rules compare standardised features with fixed thresholds. Where a class's plain mean and deviation would give
# a tag to all of its sounds or to none, they are moved so that the thresholds fall where the tag means something.
DECAY_TIME = 4
DECAY_SECONDS_AT_THRESHOLD = {
    "hi-hat": {-0.981: 0.34, -0.649: 0.47},  # closed below, open above
    "tom": {0.224: 0.45, 0.843: 0.58},  # dead below, boomy above
    "cymbal": {-1.167: 0.8, 0.447: 1.15},  # fast below, washy above
}
SHARE_BELOW_THRESHOLD = {  # feature: (threshold, share of the class's drums)
    "hi-hat": {1: (-0.803, 0.3), 6: (-0.957, 0.5), 7: (-2.689, 0.3), 8: (1.593, 0.25), 14: (2.859, 0.65), 24: (1.746, 0.55)},
}


@dataclass
class Drum:
    name: str
    drum_class: int
    hits: np.ndarray  # [layer, feature]
    recorded: np.ndarray  # the same hits, cut short


def measured(instruments):
    """Each instrument's layers are pairs of mono audio and its rate."""
    for each in instruments:
        if each.role in CLASS_OF:
            drum_class = CLASS_OF[each.role]
            hits = [measure(audio, rate, drum_class) for audio, rate in each.layers]
            recorded = [measure(cut_short(audio, rate), rate, drum_class) for audio, rate in each.layers]
            yield Drum(f"{each.family}: {each.name}", drum_class, np.array(hits), np.array(recorded))


def cut_short(audio, rate):
    return audio[: np.argmax(abs(audio) > 0.1 * abs(audio).max()) + int(RECORDED_SECONDS * rate)]


def recorded_kits(kits):
    return [each for kit in kits for each in sounds.hydrogen_kit(kit, shaped=lambda audio, rate: (audio.mean(0), rate))]


def synthesized(render_stroke):
    for each in sounds.synthesized_instruments(render_stroke):
        each.layers = [(layer[0], RATE) for layer in each.layers]
        yield each


def standardisation(drums):
    """Every drum counts the same, however many layers it has."""
    mean = np.mean([drum.hits.mean(0) for drum in drums], 0)
    return mean, np.sqrt(np.mean([((drum.hits - mean) ** 2).mean(0) for drum in drums], 0)) + 1e-6


def fit_weights(drums, scale):
    """A feature weighs by how little it moves between hits of one drum, and when a hit is cut short."""
    between_hits = np.mean([np.mean(np.diff(d.hits / scale, axis=0) ** 2, 0) for d in drums if len(d.hits) > 1], 0)
    when_cut = np.mean([np.mean(((d.hits - d.recorded) / scale) ** 2, 0) for d in drums], 0)
    weights = 1 / np.sqrt(between_hits + 0.5 * when_cut + 0.02)
    return weights / np.linalg.norm(weights)


def principal_axes(z, weights, spread):
    axes = np.linalg.svd((z - z.mean(0)) * weights, full_matrices=False)[2][:2] * weights
    axes *= np.sign(axes[[0, 1], abs(axes).argmax(1)])[:, None]
    return axes * (np.array(spread) / (z @ axes.T).std(0))[:, None]


def fit_space(drums, spread):
    mean, scale = standardisation(drums)
    weights = fit_weights(drums, scale)
    z = (np.array([drum.hits.mean(0) for drum in drums]) - mean) / scale
    apart = np.linalg.norm((z[:, None] - z) * weights, axis=2)[np.triu_indices(len(z), 1)]
    return dict(space=(mean, scale, *principal_axes(z, weights, spread)), weights=weights,
                distance_scale=np.median(apart) / -np.log(TYPICAL_CLOSENESS))


def aligned_with_tags(table, name, drums):
    """The same distances and axes, in terms of the moved means and scales."""
    old_mean, old_scale, *axes = table["space"]
    mean, scale = old_mean.copy(), old_scale.copy()
    if anchors := DECAY_SECONDS_AT_THRESHOLD.get(name):
        scale[DECAY_TIME], mean[DECAY_TIME] = np.polyfit(list(anchors), list(anchors.values()), 1)
    for feature, (threshold, share) in SHARE_BELOW_THRESHOLD.get(name, {}).items():
        mean[feature] = np.quantile([drum.hits[:, feature].mean() for drum in drums], share) - threshold * scale[feature]
    stretch = scale / old_scale
    return dict(table, space=(mean, scale, *(axis * stretch for axis in axes)), weights=table["weights"] * stretch)


def score(drums, tables):
    """How often the sound nearest to a hit, among all other hits of its class, comes from the same drum."""
    whole, cut = [], []
    for drum_class, table in enumerate(tables):
        members = [drum for drum in drums if drum.drum_class == drum_class]
        owner = np.repeat(np.arange(len(members)), [len(drum.hits) for drum in members])
        unit = table["weights"] / table["space"][1]
        library = np.concatenate([drum.hits for drum in members]) * unit
        for queries, results in ((library, whole), (np.concatenate([d.recorded for d in members]) * unit, cut)):
            distances = np.linalg.norm(queries[:, None] - library, axis=2) + np.diag(np.full(len(owner), np.inf))
            results.extend((owner[distances.argmin(1)] == owner)[np.bincount(owner)[owner] > 1])
    print(f"same drum first: {sum(whole)} of {len(whole)} whole hits, {sum(cut)} of {len(cut)} cut short")


def braced(values):
    return "{" + ", ".join(f"{value:.7g}" for value in values) + "}"


def source(tables, shared):
    def space(table):
        return "{" + ",\n".join(map(braced, table["space"])) + "}"

    rows = "".join(f"// {name}\n{{{space(table)},\n{braced(table['weights'])},\n{table['distance_scale']:.7g}}},\n"
                   for name, table in zip(CLASSES, tables))
    return (f'// Written by tools/similarity/fit.py.\n\n#include "library/similarity/FittedTables.h"\n\n'
            f"namespace bt6::lib {{\n\nconst std::array<ClassTable, drumClassCount> classTables{{{{\n{rows}}}}};\n\n"
            f"const FeatureSpace mapSpace{space(shared)};\n\n}} // namespace bt6::lib\n")


def main(render_stroke, target):
    drums = list(measured([*recorded_kits([*sounds.TRAINING_KITS, *ELECTRONIC_KITS]), *synthesized(render_stroke)]))
    by_class = [[drum for drum in drums if drum.drum_class == each] for each in range(len(CLASSES))]
    print("drums:", dict(zip(CLASSES, map(len, by_class))))
    tables = [aligned_with_tags(fit_space(each, (1, 1)), name, each) for name, each in zip(CLASSES, by_class)]
    Path(target).write_text(source(tables, fit_space(drums, MAP_SPREAD)))
    score(list(measured(recorded_kits(sounds.HELD_OUT_KITS))), tables)


if __name__ == "__main__":
    main(*sys.argv[1:])
