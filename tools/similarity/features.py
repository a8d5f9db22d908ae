"""The 57 features of a stroke in NumPy. The fit uses them, and the tests hold the product's against them.

    features.py CLASS RATE FILE    prints the features of a file of raw mono floats
"""

import sys

import numpy as np
import scipy.fft
import scipy.signal

RATE = 44100
EPS = 1e-12
BLOCK = 256 / RATE

# Analysis length in ms and the band of the fundamental, for kick, snare, hi-hat, tom and cymbal.
BANDS = ((600, 40, 250), (400, 100, 600), (1200, 100, 600), (600, 60, 400), (1200, 100, 600))


def measure(audio, rate, drum_class):
    x = _prepared(np.asarray(audio, float)[: 5 * rate], rate)
    ms, low, high = BANDS[drum_class]
    length = ms * RATE // 1000
    starts = range(0, max(min(len(x), length) - 1024, 0) + 1, 256)
    frames = np.array([np.sqrt(_power(x[:length], start, 1024)) for start in starts])
    power = (frames**2).mean(0)
    return np.concatenate([_attack(x[:2205]), _decay(x, length // 256), _shapes(frames), _shares(power),
                           _cepstrum(power), _fundamental(power), _body(x, low, high)])


def _prepared(x, rate):
    if rate != RATE:
        x = scipy.signal.resample_poly(x, RATE, rate)
    levels = np.sqrt((x[: len(x) // 22 * 22].reshape(-1, 22) ** 2).mean(1) + 1e-20)
    x = x[max(0, 22 * (np.argmax(np.diff(levels)) + 1) - 88) :][: 2 * RATE]
    x = x[max(0, np.argmax(abs(x) >= 0.1 * abs(x).max()) - 32) :]
    return x / abs(x).max()


def _power(x, start, size):
    segment = x[start : start + size]
    return abs(np.fft.rfft(np.pad(segment, (0, size - len(segment))) * scipy.signal.get_window("hann", size))) ** 2


def _hz(power):
    return np.linspace(0, RATE / 2, power.shape[-1])


def _energy(power, low, high):
    return power[(_hz(power) >= low) & (_hz(power) < high)].sum()


def _db(a, b):
    return 10 * np.log10((a + EPS) / (b + EPS))


def _octaves(hz):
    return np.log2(np.maximum(hz, 0) + 1)


def _attack(x):
    peak = abs(x).max()
    rise = np.argmax(abs(x) >= 0.9 * peak) - np.argmax(abs(x) >= 0.1 * peak)
    return np.log10(max(rise / RATE, 1e-4)), (x[:220] ** 2).sum() / (x**2).sum(), peak / np.sqrt((x**2).mean())


def _decay(x, blocks):
    e = abs(np.pad(x, (0, -len(x) % 256))).reshape(-1, 256).max(1)[:blocks]
    n, p, t = len(e), e.argmax(), np.arange(len(e)) * BLOCK
    end = next((i for i in range(p, n - 2) if e[i : i + 3].max() < 0.01 * e[p]), n)
    q = next((i for i in range(p, n) if e[i] < 0.1 * e[p]), n)
    slope = roughness = 0
    if q - p >= 3:
        level = 20 * np.log10(e[p:q] + EPS)
        line = np.polyfit(t[p:q], level, 1)
        slope, roughness = line[0], (level - np.polyval(line, t[p:q])).std()
    balance = _db((e[n // 2 :] ** 2).sum(), (e[: n // 2] ** 2).sum()) / 10
    return np.average(t, weights=e**2), end * BLOCK, slope, roughness, balance


def _shape(m):
    if m.sum() <= EPS:
        return np.zeros(8)
    hz, p, w = _hz(m), m / m.sum(), m + EPS
    centroid = p @ hz
    sigma = np.sqrt(max(p @ (hz - centroid) ** 2, EPS))
    z = (hz - centroid) / sigma
    roll_offs = hz[np.searchsorted(p.cumsum(), (0.85, 0.95))]
    k = np.arange(len(m)) - (len(m) - 1) / 2
    return (*_octaves([centroid, sigma]), p @ (z * z * z), p @ (z * z) ** 2, *_octaves(roll_offs),
            np.exp(np.log(w).mean()) / w.mean(), (w - w.mean()) @ k / (k @ k) / w.mean())


def _shapes(frames):
    shapes = np.array([_shape(frame) for frame in frames])
    early, late = shapes[:9], shapes[9:] if len(shapes) > 9 else shapes
    return (*shapes.mean(0), *shapes.std(0), *early.mean(0)[[0, 6]], *late.mean(0)[[0, 6]])


def _shares(power):
    edges = (30, 80, 150, 300, 600, 1200, 2500, 5000, 10000, 20000)
    bands = np.array([_energy(power, low, high) for low, high in zip(edges, edges[1:])])
    return np.log10(bands / (bands.sum() + EPS) + 1e-6)


def _cepstrum(power):
    edges = np.geomspace(700 + 30, 700 + 16000, 28) - 700
    levels = [np.log(np.interp(_hz(power), edges[i : i + 3], (0, 1, 0)) @ power + EPS) for i in range(26)]
    return scipy.fft.dct(levels, norm="ortho")[1:14]


def _peak(power, low, high):
    """The scanned bins, the strongest of them, its refined frequency and its prominence."""
    bins = np.flatnonzero((_hz(power) >= low) & (_hz(power) <= high))
    k = bins[power[bins].argmax()]
    a, b, c = power[k - 1 : k + 2]
    shift = 0.5 * (a - c) / (a - 2 * b + c) if abs(a - 2 * b + c) > EPS else 0
    return bins, k, (k + shift) * _hz(power)[1], _db(b, np.sort(power[bins])[len(bins) // 2])


def _fundamental(power):
    bins, k, hz, prominence = _peak(power, 40, 1000)
    if k == bins[-1] or power[k] <= EPS:
        return 0, 0, 0
    near = [abs(np.arange(len(power)) - round(h * hz * 1024 / RATE)) <= 3 for h in (1, 2, 3)]
    return _octaves(hz), prominence, min(sum(power[each].sum() for each in near) / (EPS + _energy(power, 40, 4000)), 1)


def _body(x, low, high):
    power = _power(x, 661, 4096)
    bins, k, hz, prominence = _peak(power, low, high)
    if k in (bins[0], bins[-1]) or power[k] <= EPS:
        hz = np.average(_hz(power)[bins], weights=power[bins]) if power[bins].sum() > EPS else 0
        prominence = 0
    first, second = (_energy(_power(x, start, 2048), low, high) for start in (661, 2709))
    return _octaves(hz), prominence, _db(second, first), _db(_energy(power, 2000, 8000), _energy(power, low, high))


if __name__ == "__main__":
    print(*measure(np.fromfile(sys.argv[3], "<f4"), int(sys.argv[2]), int(sys.argv[1])))
