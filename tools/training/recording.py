"""Makes up a recording session: a kit, its tuning, microphones, a room, a mix and a performance, with the truth about
each."""

from dataclasses import dataclass
from pathlib import Path

import numpy as np
import scipy.fft as fft
from scipy.ndimage import maximum_filter1d
from scipy.signal import lfilter, resample_poly
import soundfile

from groove import perform
from sounds import OPENNESS_OF, OTHER, RATE, STEM_OF

FORCE_RANGE_DB = 30
HAT = STEM_OF["closed"]
SNARE = STEM_OF["snare"]
LEVEL_DB = dict(kick=0, snare=-1, stick=-8, tom=-2, closed=-14, pedal=-18, half=-12, open=-11, ride=-16, bell=-13,
                crash=-8, other=-10)
STAND_IN = dict(half="open", bell="ride", stick="snare", pedal="closed", other="stick", ride="bell")
EQ_POINTS_HZ = np.geomspace(30, RATE / 2, 12)
CLOSE_MICROPHONES = (STEM_OF["kick"], STEM_OF["snare"], HAT, STEM_OF["tom"])
SPEED_OF_SOUND = 343.0


@dataclass
class Recording:
    stems: np.ndarray  # [stem, frame]: the six lanes, then everything else
    notes: list


def record(instruments, rng, seconds, variety=1.0, rooms=(), together=0.0, soft_after=0.0, plain=False, snare_db=0.0):
    """`variety` scales how far tuning, decay, tone and balance stray from the instruments as they were sampled.
    `rooms` are impulse responses that a recording may be played into, besides the rooms made up here. `together`
    is the share of bars with strokes on several lanes at once, `soft_after` that with soft strokes soon after loud
    ones of the same drum (see `perform`). A `plain` recording is made as the earliest ones were: the pieces straight
    into a made-up room, no microphones or bleed, tilt, saturation or hum, toms at their own tuning, and a `plain`
    performance. `snare_db` turns the snare down by that much after the room, at every microphone and in the room,
    as a drummer playing it softly would, while the bleed of the other drums into its microphone stays; its notes'
    forces fall with it.

    Both networks listen to the sum of the channels only, so the recording is mono: each piece is panned and
    widened, then folded down.
    """
    notes = perform(rng, seconds, together, soft_after, plain)
    stems = _play(_Kit(instruments, rng, variety, plain), notes, rng, int(seconds * RATE))
    stems = _in_room(stems, rng, variety, () if plain else rooms, plain)
    if snare_db:
        stems[SNARE] *= np.float32(_gain(snare_db))
        notes = [note._replace(force=max(note.force + snare_db / FORCE_RANGE_DB, 0.01)) if note.stem == SNARE else note
                 for note in notes]
    if rng.random() < 0.5:
        stems *= _compressor_gain(stems.sum(0), rng)
    if rng.random() < 0.3 and not plain:
        stems *= _saturation_gain(stems.sum(0), rng)
    stems *= _gain(rng.uniform(-30 if rng.random() < 0.3 else -14, 0)) / (np.abs(stems.sum(0)).max() + 1e-9)
    if rng.random() < 0.7:
        hiss = lfilter([1], [1, -rng.uniform(0, 0.99)], rng.standard_normal(stems.shape[1:], np.float32))
        stems[OTHER] += hiss / hiss.std() * np.abs(stems).max() * _gain(rng.uniform(-90, -52))
    if rng.random() < 0.15 and not plain:
        stems[OTHER] += _hum(stems.shape[1], rng) * np.abs(stems).max() * _gain(rng.uniform(-90, -60))
    return Recording(stems, notes)


def read_rooms(folder):
    """The impulse responses in a folder of WAV files, each channel as one room; none if there is no such folder."""
    rooms = []
    for path in sorted(Path(folder).glob("*.wav")) if folder and Path(folder).is_dir() else ():
        audio, rate = soundfile.read(path, always_2d=True, dtype="float32")
        if rate != RATE:
            audio = resample_poly(audio, RATE, rate, axis=0)
        rooms += [np.ascontiguousarray(channel[: 3 * RATE], np.float32) for channel in audio.T]
    return rooms


class _Kit:
    """Chooses and alters each piece when it is first struck."""

    def __init__(self, instruments, rng, variety, plain):
        self.instruments, self.rng, self.variety, self.plain = instruments, rng, variety, plain
        self.balance_db = rng.normal(0, 1, OTHER + 1) * (3, 3, 4.5, 3, 4.5, 4, 4) * max(variety, 0.5)
        self.semitones = np.clip(rng.normal(0, 2.4, OTHER + 1), -6, 6) * variety
        self.tone_db = [_random_tone(rng, 4 * variety) for _ in range(OTHER + 1)]
        self.families, self.pieces = {}, {}

    def strike(self, note):
        if note.piece not in self.pieces:
            self.pieces[note.piece] = self._make_piece(note.role, note.stem)
        layers = self.pieces[note.piece]
        position = (note.force - 0.3) / 0.7 + self.rng.normal(0, 0.12)
        layer = layers[int(np.clip(position * len(layers), 0, len(layers) - 1))]
        return layer() * np.float32(_gain(FORCE_RANGE_DB * (note.force - 1)))

    def _choose(self, role, stem, keep_family):
        while not (candidates := [each for each in self.instruments if each.role == role]):
            role = STAND_IN[role]
        families = sorted({each.family for each in candidates})
        family = self.families.setdefault(stem, self.rng.choice(families))
        if family not in families or not keep_family:
            family = self.rng.choice(families)
        candidates = [each for each in candidates if each.family == family]
        return candidates[self.rng.integers(len(candidates))]

    def _make_piece(self, role, stem):
        """Its layers, softest first; each is worked out on its first call."""
        rng, variety = self.rng, self.variety
        # Two instruments sounding as one make a third that no sample set has.
        sources = [self._choose(role, stem, keep_family=i == 0) for i in range(1 + (rng.random() < 0.35 * variety))]
        speeds = 2 ** ((self.semitones[stem] + rng.normal(0, 0.8 * variety, len(sources))) / 12)
        shares = (1, rng.uniform(0.3, 1))
        tone_db = self.tone_db[stem] + _random_tone(rng, 2 * variety)
        if stem >= HAT and role != "tom" and rng.random() < 0.5 * variety:
            tone_db += np.minimum(12 * np.log2(EQ_POINTS_HZ / rng.uniform(200, 1500)), 0)
        if role == "tom" and not self.plain:
            # A drummer tunes each tom to the kit, from slack to tight.
            speeds = speeds * 2 ** (rng.uniform(-6, 6) * variety / 12)
        damping = rng.uniform(-1, 2) * variety * (rng.random() < 0.6)
        microphones = _microphones(rng)
        gain = _gain(LEVEL_DB[role] + self.balance_db[stem] + rng.normal(0, 1.5))

        def layer(position):
            made = []

            def sound():
                if not made:
                    takes = [each.layers[round(position * (len(each.layers) - 1))] for each in sources]
                    takes = [_altered(microphones @ take[[0, -1]], speed, tone_db, damping) * np.float32(share * gain)
                             for take, speed, share in zip(takes, speeds, shares)]
                    made.append(max(takes, key=len).copy())
                    for take in sorted(takes, key=len, reverse=True)[1:]:
                        made[0][: len(take)] += take
                return made[0]

            return sound

        return [layer(position) for position in np.linspace(1, 0, min(len(sources[0].layers), 4))[::-1]]


def _microphones(rng):
    """What each sampled channel gives to the fold-down, for some place in the stereo field and some width."""
    pan, width = rng.uniform(-0.6, 0.6), rng.uniform(0, 1)
    stereo = np.array([[1 + width, 1 - width], [1 - width, 1 + width]]) * [[1 - pan], [1 + pan]]
    return stereo.mean(0).astype(np.float32)


def _altered(audio, speed, tone_db, damping):
    """Retuned, filtered, damped (or, below 0, sustained) and brought to a loudness of 1."""
    size = fft.next_fast_len(len(audio) + 1024, real=True)
    new_size = fft.next_fast_len(int(size / speed), real=True)
    spectrum = fft.rfft(audio, size)[: new_size // 2 + 1]
    audio = fft.irfft(spectrum * _response(tone_db, new_size)[: len(spectrum)], new_size)
    audio = audio[: int((size - 1024) / speed)]
    energy = np.cumsum(audio**2)
    body = max(np.searchsorted(energy, 0.9 * energy[-1]), RATE // 50)
    audio *= np.exp(np.minimum(np.arange(len(audio), dtype=np.float32) * np.float32(-0.6 * damping / body), 1.5))
    return audio / np.sqrt(np.mean(audio[: RATE // 16] ** 2))


def _play(kit, notes, rng, frames):
    stems = np.zeros((OTHER + 1, frames), np.float32)
    closings = [int(note.seconds * RATE) for note in notes if note.stem == HAT and note.role not in OPENNESS_OF]
    for note in notes:
        start = int(note.seconds * RATE)
        sound = kit.strike(note)[: frames - start]
        ring = int(note.choke * RATE) if note.choke else None
        if note.stem == HAT:
            ring = next((closing - start for closing in closings if closing > start), frames)
        if ring is not None:
            sound = sound[: ring + RATE // 20].copy()
            sound[ring:] *= np.exp(np.arange(len(sound[ring:])) / (-0.01 * RATE))
        # No two strokes on a real drum are alike, and equal ones would cancel and reinforce each other.
        sound[1:] += np.float32(rng.uniform(-0.25, 0.25)) * sound[:-1]
        stems[note.stem, start : start + len(sound)] += sound
    return stems


def _in_room(stems, rng, variety, rooms, plain):
    """Microphones, reverberation and the tone of the whole recording. What a drum gives to every microphone and
    to the room belongs to its stem."""
    frames = stems.shape[-1]
    tone_db = _random_tone(rng, 2.5 * variety)
    if rng.random() < 0.3 and not plain:
        tone_db += rng.uniform(-6, 6) * np.linspace(-1, 1, len(EQ_POINTS_HZ))
    if rng.random() < 0.2 * variety:
        tone_db += np.minimum(rng.uniform(12, 60) * np.log2(rng.uniform(6000, 16000) / EQ_POINTS_HZ), 0)
    if rng.random() < 0.15 * variety:
        tone_db += np.minimum(12 * np.log2(EQ_POINTS_HZ / rng.uniform(50, 130)), 0)

    impulse = rooms[rng.integers(len(rooms))] if rooms and rng.random() < 0.4 else _made_up_room(rng, plain)
    size = fft.next_fast_len(frames + len(impulse), real=True)
    room = fft.rfft(impulse / np.sqrt((impulse**2).sum()), size)

    wet_db = rng.uniform(-24, -3) if rng.random() < 0.8 else -60
    tone = _response(tone_db, size)
    pickup = _pickup(rng, np.arange(size // 2 + 1) * RATE / size) if rng.random() < 0.75 and not plain else None
    for index, stem in enumerate(stems):
        if stem.any():
            wet = np.float32(_gain(wet_db + rng.normal(0, 2.5)))
            dry = 1 if pickup is None else pickup(index)
            stem[:] = fft.irfft(fft.rfft(stem, size) * (tone * (dry + wet * room)), size)[:frames]
    return stems


def _made_up_room(rng, plain):
    """Noise that dies away, the highs sooner than the lows unless `plain`, after a few early reflections."""
    seconds = np.arange(RATE, dtype=np.float32) / RATE
    onset = seconds > rng.uniform(0.002, 0.02)
    lows_seconds = np.exp(rng.uniform(np.log(0.2), np.log(1.6)))
    impulse = rng.standard_normal(RATE, np.float32)
    impulse[rng.integers(100, 1800, 8)] *= 12  # early reflections
    impulse = lfilter([1], [1, -rng.uniform(0, 0.7)], impulse * _gain(-60 * seconds / lows_seconds) * onset)
    if rng.random() < 0.5 and not plain:
        lows = lfilter([0.3], [1, -0.7], impulse)
        highs_seconds = lows_seconds * rng.uniform(0.3, 0.8)
        impulse = lows + (impulse - lows) * _gain(-60 * seconds * (1 / highs_seconds - 1 / lows_seconds))
    return impulse.astype(np.float32)


def _pickup(rng, hz):
    """How each stem reaches the fold-down through close microphones, an overhead pair and the bleed into the other
    close microphones, each at its own distance. Gives the response at `hz` for a stem, its first arrival at 0."""
    spaced = rng.random() < 0.6  # else a coincident pair, as good as mono
    close = {stem: rng.random() < share for stem, share in zip(CLOSE_MICROPHONES, (0.95, 0.95, 0.5, 0.9))}
    polarity = {stem: -1 if rng.random() < 0.1 else 1 for stem in CLOSE_MICROPHONES}
    overhead_db, overhead_cut_hz = rng.uniform(-16, -2), rng.uniform(60, 400)

    def delay(metres):
        return np.exp(-2j * np.pi * hz * (metres / SPEED_OF_SOUND)).astype(np.complex64)

    def response(stem):
        paths = []  # (gain, metres, low cut in Hz)
        if close.get(stem):
            paths.append((polarity[stem], rng.uniform(0.02, 0.08), 0))
        cymbal = stem not in close or not close[stem]
        level = _gain(rng.uniform(-3, 0) if cymbal else overhead_db + rng.normal(0, 2))
        distance = rng.uniform(0.4, 1.2) if cymbal else rng.uniform(0.8, 1.8)
        for side in (0, 1):
            paths.append((level / 2, distance + (rng.uniform(-0.4, 0.4) if spaced else 0) * side, overhead_cut_hz))
        for other in CLOSE_MICROPHONES:
            if other != stem and close[other] and rng.random() < 0.7:
                paths.append((polarity[other] * _gain(rng.uniform(-34, -14)), rng.uniform(0.3, 1.0), 150))
        nearest = min(metres for _, metres, _ in paths)
        total = np.zeros(len(hz), np.complex64)
        for gain, metres, cut_hz in paths:
            total += gain * delay(metres - nearest) * (hz / np.sqrt(hz**2 + cut_hz**2 + 1e-9))
        return total

    return response


def _saturation_gain(mix, rng):
    """What a driven bus or tape does to the peaks, as a gain on each sample."""
    driven = mix * (_gain(rng.uniform(0, 12)) / (np.abs(mix).max() + 1e-9))
    safe = np.where(np.abs(driven) > 1e-6, driven, 1)
    return np.where(np.abs(driven) > 1e-6, np.tanh(safe) / safe, 1).astype(np.float32)


def _hum(frames, rng):
    """Mains hum and its harmonics, at unit level."""
    seconds = np.arange(frames) / RATE
    mains = rng.choice((50, 60)) * (1 + rng.normal(0, 0.002))
    hum = sum(rng.uniform(0.1, 1) / harmonic * np.sin(2 * np.pi * mains * harmonic * seconds + rng.uniform(0, 6.3))
              for harmonic in range(1, 6))
    return (hum / np.abs(hum).max()).astype(np.float32)


def _compressor_gain(mix, rng, block=128):
    peaks = maximum_filter1d(np.abs(mix), block)[::block]
    over_db = np.maximum(20 * np.log10(peaks / (peaks.max() + 1e-9) + 1e-9) + rng.uniform(6, 24), 0)
    release, attack = np.exp(-block / RATE / np.array([rng.uniform(0.04, 0.3), rng.uniform(0.001, 0.02)]))
    for i in range(1, len(over_db)):
        over_db[i] = max(over_db[i], over_db[i - 1] * release)
    gains = _gain(-rng.uniform(0.4, 0.85) * lfilter([1 - attack], [1, -attack], over_db))
    return np.interp(np.arange(len(mix)) / block, np.arange(len(gains)), gains).astype(np.float32)


def _random_tone(rng, spread_db):
    """Decibels at EQ_POINTS_HZ: bumps and a tilt."""
    bumps = rng.normal(0, spread_db, len(EQ_POINTS_HZ))
    return bumps + rng.normal(0, spread_db) * np.linspace(-1, 1, len(EQ_POINTS_HZ))


def _response(tone_db, size, step=32):
    """The gain of each bin of a transform of that size."""
    hz = np.maximum(np.arange(0, size // 2 + 1, step) * RATE / size, 1)
    gains = _gain(np.interp(np.log(hz), np.log(EQ_POINTS_HZ), tone_db)).astype(np.float32)
    return np.repeat(gains, step)[: size // 2 + 1]


def _gain(decibels):
    return 10 ** (decibels / 20)
