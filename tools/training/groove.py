"""Invents what a drummer plays: grooves, ghost notes, fills, flams and rolls, with human timing."""

from typing import NamedTuple

import numpy as np

from sounds import STEM_OF

TOMS = ("tom 1", "tom 2", "tom 3")
CRASHES = ("crash 1", "crash 2")
LEAST_GAP_SECONDS = 0.028
SOFT_AFTER_SECONDS = (0.06, 0.16)

# Strokes of two and three lanes at once: what the networks most often miss or take for one another.
STACKS = (("kick", "closed"), ("kick", "snare", "tom 3"), ("snare", "closed"), ("kick", "crash"), ("kick", "ride"),
          ("kick", "tom 3"), ("snare", "crash"), ("kick", "snare", "closed"))
VARIANTS = dict(closed=("closed", "closed", "half", "open"), crash=CRASHES, ride=("ride", "ride", "bell"))


class Note(NamedTuple):
    seconds: float
    piece: str  # a role, and a number where a kit has several of it
    force: float  # 0..1
    choke: float = 0  # seconds until a hand stops the cymbal; 0 lets it ring

    @property
    def role(self):
        return self.piece.split()[0]

    @property
    def stem(self):
        return STEM_OF[self.role]


def perform(rng, seconds, together=0.0, soft_after=0.0, plain=False):
    """The notes of a performance, in time order. `together` is the share of bars in which some strokes fall on two
    or three lanes at once, at forces of their own, and a fill has kicks under it; `soft_after` the share in which
    some loud strokes of kick, snare and toms are followed soon by a soft one on the same drum. With both at 0 the
    performance is the one that was always made of that seed. A `plain` one has no flams, swells, choked crashes or
    passages played louder or softer, as the earliest recordings had none."""
    beat = 60 / rng.uniform(65, 190)
    division = 3 if rng.random() < 0.2 else 4
    steps = division * rng.choice((3, 4, 4, 4))
    swing = rng.uniform(0, 0.3) if division == 4 and rng.random() < 0.25 else 0
    looseness = rng.uniform(0.001, 0.008)

    notes, bar_start, after_fill = [], rng.uniform(0.05, 0.5), True
    groove = _groove(rng, steps, division, beat, plain)
    dynamics = rng.uniform(-0.25, 0.05) if rng.random() < 0.3 and not plain else 0
    while bar_start < seconds:
        if rng.random() < (0.7 if after_fill else 0.15):
            groove = _groove(rng, steps, division, beat, plain)
        bar = [hit for hit in groove if rng.random() < 0.95]
        if rng.random() < 0.3 and not plain:
            dynamics = float(np.clip(dynamics + rng.normal(0, 0.08), -0.3, 0.05))
        crashes = [0] * (rng.random() < (0.75 if after_fill else 0.15))
        crashes += [rng.integers(steps)] * (rng.random() < 0.2)
        for step in crashes:
            bar = _with_crash(rng, bar, step, plain)
        after_fill = rng.random() < 0.4
        if after_fill:
            first = steps - division * rng.integers(1, steps // division + 1)
            bar = [hit for hit in bar if hit[0] < first or hit[1] == "pedal"]
            bar += _fill(rng, first, steps, beat / division)
        if rng.random() < 0.06:
            bar = _sound_check(rng, steps)
        elif rng.random() < 0.04 and not plain:
            bar = [hit for hit in bar if hit[1] in ("kick", "snare", "pedal")] + _swell(rng, steps, beat / division)
        if together and rng.random() < together:
            bar = _stacked(rng, bar, steps, first if after_fill else steps)
        if soft_after and rng.random() < soft_after:
            bar = _soft_after_loud(rng, bar, beat / division)
        for step, piece, force, *choke in bar:
            at = bar_start + (step + swing * (step % 2 == 1)) * beat / division + rng.normal(0, looseness)
            force = float(np.clip(force + dynamics * (force > 0.7) + rng.normal(0, 0.04), 0.25, 1))
            notes.append(Note(at, piece, force, *choke))
        bar_start += steps * beat / division
    return _playable(sorted(note for note in notes if 0 <= note.seconds < seconds - 0.05))


def _groove(rng, steps, division, beat, plain):
    """One bar, as (step, piece, force)."""
    backbeat = "stick" if rng.random() < 0.06 else "snare"
    backbeats = range(division * rng.choice((1, 1, 1, 2)), steps, 2 * division)
    kicks, ghosts = rng.choice((0.1, 0.2, 0.35, 0.9), p=(0.3, 0.4, 0.25, 0.05)), rng.choice((0, 0, 0.12, 0.3, 0.5))
    on_the_floor = rng.random() < 0.2
    bar = [(step, backbeat, rng.uniform(0.85, 1)) for step in backbeats]
    if backbeat == "snare" and rng.random() < 0.12 and not plain:
        # Flams: a grace note just ahead of the stroke.
        bar += [(step - rng.uniform(0.03, 0.05) / (beat / division), "snare", rng.uniform(0.3, 0.55))
                for step in backbeats if step > 0]
    for step in range(steps):
        if step == 0 or (on_the_floor and step % division == 0) or (step not in backbeats and rng.random() < kicks):
            bar.append((step, "kick", rng.uniform(0.72, 1)))
        elif step not in backbeats and rng.random() < ghosts:
            bar.append((step, "snare", rng.uniform(0.28, 0.65)))
    if rng.random() < 0.08:
        bar += [(step, "other", rng.uniform(0.7, 1)) for step in range(steps) if rng.random() < 0.25]
    return bar + _timekeeping(rng, steps, division, beat)


def _timekeeping(rng, steps, division, beat):
    piece = rng.choice(("closed", "half", "open", "ride", "bell", "crash 1", "tom 3", ""),
                       p=(0.4, 0.08, 0.04, 0.31, 0.04, 0.04, 0.05, 0.04))
    if not piece:
        return []
    finest = 1 if piece in ("closed", "ride") and beat / division > 0.11 else 2
    every = division if piece == "crash 1" else rng.choice((finest, 2, 2, division))
    skips = rng.random() < 0.2
    accent, opens = rng.uniform(0, 0.4), rng.choice((0, 0.1, 0.3))
    bar = []
    for step in range(steps):
        if step % division % every == 0 or (skips and step % (2 * division) == 2 * division - 1):
            variant = {"closed": "open", "ride": "bell"}.get(piece, piece) if rng.random() < opens else piece
            bar.append((step, variant, 0.92 - accent * (step % division != 0)))
    if piece in ("ride", "bell", "tom 3") and rng.random() < 0.35:
        bar += [(step, "pedal", 0.8) for step in range(division, steps, 2 * division)]
    return bar


def _with_crash(rng, bar, step, plain):
    """The hand that keeps time goes to a crash, and a drum backs it."""
    kept = [hit for hit in bar if hit[0] != step or hit[1] in ("kick", "snare")]
    backing = [(step, rng.choice(("kick", "kick", "snare")), 0.95)] * (rng.random() < 0.85)
    choke = rng.uniform(0.08, 0.6) if rng.random() < 0.12 and not plain else 0
    return kept + backing + [(step, rng.choice(CRASHES), rng.uniform(0.8, 1), choke)]


def _stacked(rng, bar, steps, fill_start):
    """Up to a third of the bar's steps struck on several lanes at once; from `fill_start` on, most fill strokes
    over a kick."""
    chosen = rng.choice(steps, size=rng.integers(1, max(steps // 3, 1) + 1), replace=False)
    stacked = [(step, rng.choice(VARIANTS.get(piece, (piece,))), rng.uniform(0.35, 1))
               for step in chosen for piece in STACKS[rng.integers(len(STACKS))]]
    if fill_start < steps and rng.random() < 0.6:
        stacked += [(hit[0], "kick", rng.uniform(0.6, 1)) for hit in bar
                    if hit[0] >= fill_start and hit[1] != "kick" and rng.random() < 0.7]
    return bar + stacked


def _soft_after_loud(rng, bar, step_seconds):
    """A soft stroke 60 to 160 ms after some loud ones on the same drum, while the loud one still rings: a ghost note
    after a backbeat, a double on the kick, a soft second stroke on a tom."""
    loud = [(hit[0], hit[1]) for hit in bar
            if hit[2] >= 0.7 and hit[1].split()[0] in ("kick", "snare", "tom") and rng.random() < 0.5]
    return bar + [(step + rng.uniform(*SOFT_AFTER_SECONDS) / step_seconds, piece, rng.uniform(0.25, 0.55))
                  for step, piece in loud]


def _swell(rng, steps, step_seconds):
    """Soft strokes on a cymbal, closer and louder, up to a crash."""
    piece = rng.choice(("ride", *CRASHES))
    spacing = rng.uniform(0.05, 0.09) / step_seconds
    times = np.arange(rng.uniform(0, steps / 2), steps, spacing)
    swell = [(step, piece, force) for step, force in zip(times, np.linspace(0.25, 0.75, len(times)))]
    return swell + [(steps - 1e-3, rng.choice(CRASHES), rng.uniform(0.85, 1))]


def _fill(rng, first, end, step_seconds):
    spacing = rng.choice([each for each in (0.5, 2 / 3, 1, 1, 1, 2) if each * step_seconds > 0.05])
    times = np.arange(first, end, spacing)
    drums = ("snare", *TOMS)
    shape = rng.choice(("descent", "wander", "roll"), p=(0.45, 0.4, 0.15))
    swell = np.linspace(rng.uniform(0.4 if shape == "roll" else 0.75, 0.95), 0.95, len(times))
    fill, piece = [], rng.choice(drums)
    for index, (step, force) in enumerate(zip(times, swell)):
        if shape == "descent":
            piece = drums[index * len(drums) // len(times)]
        elif shape == "roll":
            piece = "snare"
        elif rng.random() < 0.5:
            piece = rng.choice((*drums, "kick"))
        if shape != "roll" and rng.random() < 0.1:
            continue
        fill.append((step, piece, force - rng.uniform(0, 0.12)))
        if spacing * step_seconds > 0.12 and piece != "kick" and rng.random() < 0.12:
            fill.append((step - rng.uniform(0.03, 0.045) / step_seconds, piece, force - 0.3))
        if rng.random() < 0.15:
            fill.append((step, rng.choice(("kick", "kick", "tom 3")), 0.85))
    return fill


def _sound_check(rng, steps):
    """A few lone strokes, so that the networks cannot lean on what usually goes together."""
    pieces = ("kick", "snare", "closed", "open", "ride", *TOMS, *CRASHES)
    return [(rng.uniform(0, steps), rng.choice(pieces), rng.uniform(0.6, 1)) for _ in range(rng.integers(5))]


def _playable(notes):
    """Strokes that fall together on one lane's drums count as one; only the first is kept."""
    last, kept = {}, []
    for note in notes:
        if note.seconds - last.get(note.stem, -1) >= LEAST_GAP_SECONDS:
            last[note.stem] = note.seconds
            kept.append(note)
    return kept
