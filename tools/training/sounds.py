"""The recordings that training plays: Debian's acoustic kits and our own drum synthesizer, sorted by role."""

import re
import subprocess
from dataclasses import dataclass
from pathlib import Path
from xml.etree import ElementTree

import numpy as np
import scipy.signal
import soundfile

from soundfont import SoundFont

RATE = 44100
LONGEST = 4 * RATE
LANES = ("kick", "snare", "hat", "toms", "ride", "crash")
OTHER = len(LANES)

# What a drummer can strike: the stem that it belongs to and, for the hi-hat, how open it is.
STEM_OF = dict(kick=0, snare=1, stick=1, closed=2, pedal=2, half=2, open=2, tom=3, ride=4, bell=4, crash=5, other=OTHER)
OPENNESS_OF = dict(half=0.5, open=1.0)

HYDROGEN = Path("/usr/share/hydrogen/data/drumkits")
SOUND_FONTS = Path("/usr/share/sounds/sf2")

# Neither training nor the choice of thresholds ever hears these.
HELD_OUT_KITS = ("BJA_Pacific", "ColomboAcousticDrumkit")

# Kits that are recordings of the same drums share a family, so that no drum set outweighs the others.
TRAINING_KITS = {
    "ForzeeStereo": "Tama",
    "GMRockKit": "Pearl",
    "The Black Pearl 1.0": "Pearl",
    "Millo-Drums_v.1": "Ludwig 1",
    "Millo_MultiLayered2": "Ludwig 2",
    "Millo_MultiLayered3": "Ludwig 3",
    "Audiophob": "Audiophob",
}

# Kits of which training hears only the cymbals and hi-hats, for the variety of their metal.
CYMBAL_KITS = {"rumpf_kit_z01_h2": "Rumpf"}
CYMBAL_STEMS = (2, 4, 5)

# The first match counts. A role of None leaves out what is no single stroke, or could be either of two lanes.
ROLE_BY_NAME = (
    (r"splash choke|crash choke", "crash"),
    (r"roll|choke|flink|swish|crash/ride \(|ride-crash|opaco", None),
    (r"clap|cowbell|tambourine|agogo", "other"),
    (r"kick|bass ?drum", "kick"),
    (r"stick|rim click", "stick"),
    (r"snare", "snare"),
    (r"\btom", "tom"),
    (r"pedal", "pedal"),
    (r"semi|hat free", "half"),
    (r"open", "open"),
    (r"closed", "closed"),
    (r"bell|cup", "bell"),
    (r"ride", "ride"),
    (r"crash|china|splash|^\w+ - cymbal \d", "crash"),
)

GENERAL_MIDI_ROLES = {
    **dict.fromkeys((35, 36), "kick"),
    **dict.fromkeys((38, 40), "snare"),
    **dict.fromkeys((41, 43, 45, 47, 48, 50), "tom"),
    **dict.fromkeys((49, 52, 55, 57), "crash"),
    **dict.fromkeys((51, 59), "ride"),
    **dict.fromkeys((39, 54, 56), "other"),
    **{37: "stick", 42: "closed", 44: "pedal", 46: "open", 53: "bell"},
}


@dataclass
class Instrument:
    family: str
    name: str
    role: str
    layers: list  # [channel, frame] arrays that start at the attack, softest first


def training_instruments(render_stroke):
    """`render_stroke` is the path of the program of that name."""
    recorded = [each for kit, family in TRAINING_KITS.items() for each in hydrogen_kit(kit, family)]
    recorded += [each for kit, family in CYMBAL_KITS.items() for each in hydrogen_kit(kit, family)
                 if STEM_OF[each.role] in CYMBAL_STEMS]
    return recorded + list(_sound_font_instruments()) + list(synthesized_instruments(render_stroke))


def hydrogen_kit(kit, family=None, shaped=None):
    """`shaped(audio, rate)` makes a layer of a recording; by default it is trimmed and faded."""
    text = (HYDROGEN / kit / "drumkit.xml").read_text(errors="replace")
    for entry in ElementTree.fromstring(re.sub(r'xmlns="[^"]*"', "", text)).iter("instrument"):
        name = entry.findtext("name")
        role = next((role for pattern, role in ROLE_BY_NAME if re.search(pattern, name.lower())), None)
        layers = sorted(entry.iter("layer"), key=lambda layer: float(layer.findtext("min"))) or [entry]
        files = [layer.findtext("filename") for layer in layers]
        if role and all(file and (HYDROGEN / kit / file).exists() for file in files):
            recordings = (soundfile.read(HYDROGEN / kit / file, always_2d=True) for file in files)
            layers = [(shaped or _trimmed)(audio.T, rate) for audio, rate in recordings]
            yield Instrument(family or kit, name, role, layers)


def _sound_font_instruments():
    fluid = SoundFont(SOUND_FONTS / "FluidR3_GM.sf2")
    seen = set()
    for kit in sorted(name for name in fluid.kits if re.match("Standard|Room|Power|Jazz|Orchestra", name)):
        for key, role in GENERAL_MIDI_ROLES.items():
            if kit.startswith("Orchestra") and STEM_OF[role] not in CYMBAL_STEMS:
                continue
            layers = tuple(fluid.layers(kit, key))
            if layers and layers not in seen:
                seen.add(layers)
                yield Instrument("Fluid", f"{kit} {key}", role, [_trimmed(*fluid.audio(layer)) for layer in layers])

    # This font's drum sets are copies of those above; only its marching drums and cymbals are new.
    musescore = SoundFont(SOUND_FONTS / "MuseScore_General_Full.sf2")
    for kit, key, role in (("Marching Snare", 50, "snare"), ("Marching Snare", 52, "snare"),
                           ("Marching Tenor", 36, "tom"), ("Marching Tenor", 48, "tom"),
                           ("Marching Cymbals", 70, "crash"), ("Marching Cymbals", 72, "crash"),
                           ("Marching Cymbals", 73, "crash"), ("Marching Cymbals", 74, "crash")):
        layers = [_trimmed(*musescore.audio(layer)) for layer in musescore.layers(kit, key)]
        yield Instrument("Marching", f"{kit} {key}", role, layers)


def synthesized_instruments(render_stroke):
    def stroke(role, force, seed, pitch_hz):
        settings = (STEM_OF[role], force, seed, OPENNESS_OF.get(role, 0), int(role == "pedal"), pitch_hz)
        output = subprocess.run([render_stroke, *map(str, settings)], check=True, capture_output=True).stdout
        return _trimmed(np.frombuffer(output, "<f4")[None], RATE)

    untuned = [(role, 128) for role in ("kick", "snare", "closed", "pedal", "half", "open", "ride", "crash")]
    for role, pitch_hz in untuned + [("tom", hz) for hz in (88, 128, 176)]:
        layers = [stroke(role, force, seed, pitch_hz) for seed, force in enumerate((0.3, 0.5, 0.7, 0.85, 1.0), 1)]
        yield Instrument("Synthesized", f"{role} {pitch_hz}", role, layers)


def _trimmed(audio, rate):
    if rate != RATE:
        audio = scipy.signal.resample_poly(audio, RATE, rate, axis=1)
    level = np.abs(audio).max(0) / np.abs(audio).max()
    start = max(np.argmax(level > 0.1) - RATE // 1000, 0)
    end = min(np.flatnonzero(level > 1e-3)[-1], start + LONGEST)
    audio = audio[:, start:end].astype(np.float32)
    fade = audio.shape[1] // 5
    audio[:, -fade:] *= np.linspace(1, 0, fade)
    return audio
