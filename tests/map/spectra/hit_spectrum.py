"""The hit spectrum in NumPy and SciPy, as a check on the plug-in's.

usage: hit_spectrum.py RATE ONSET FILE
FILE holds 32-bit floats: the network's weights, then a track. They are replaced by the spectrum of the hit at ONSET.
"""
import sys

import numpy as np
from scipy import signal, special

CHANNELS = [2, 16, 32, 48, 64]


def unit(values):
    return values / np.linalg.norm(values)


def mel_picture(samples):
    corners = 700 * (10 ** (np.linspace(*(2595 * np.log10(1 + np.array([30, 16000]) / 700)), 82) / 2595) - 1)
    bank = np.array([np.interp(np.fft.rfftfreq(2048, 1 / 44100), corners[b:b + 3], [0, 1, 0]) for b in range(80)])
    frames = np.lib.stride_tricks.sliding_window_view(np.pad(samples, 1024, "reflect"), 2048)[::220]
    power = np.abs(np.fft.rfft(frames * signal.get_window("hann", 2048))) ** 2
    db = 10 * np.log10(np.maximum(bank @ power.T, 1e-12))
    db = np.maximum(db - db.max(), -70)
    return np.stack([db / 35, np.clip(db - db[:, :3].mean(axis=1, keepdims=True), -40, 40) / 25])


def block(samples, convolutions, dense, prototypes):
    x = mel_picture(samples / np.abs(samples).max())
    for (kernels, biases), stride in zip(convolutions, [1, 1, 2, 2]):
        padded = np.pad(x, [(0, 0), (1, 1), (1, 1)])
        x = np.array([signal.correlate(padded, k, "valid")[0, ::2, ::stride] + b for k, b in zip(kernels, biases)])
        x *= special.expit(x)
    embedding = unit(dense[0] @ x.reshape(-1, 3).mean(axis=1) + dense[1])
    return np.concatenate([embedding, special.softmax(14 * prototypes @ embedding)])


def main(rate, onset, path):
    rest = np.fromfile(path, np.float32).astype(float)

    def take(*shape):
        nonlocal rest
        taken, rest = np.split(rest, [np.prod(shape)])
        return taken.reshape(shape)

    convolutions = [(take(o, i, 3, 3), take(o)) for i, o in zip(CHANNELS, CHANNELS[1:])]
    network = convolutions, (take(96, 1280), take(96)), take(7, 96)
    track = signal.resample_poly(rest, 44100, rate)
    at = round(onset * 44100 / rate)

    wide = np.fft.rfft(track[at:at + 1058] * np.sqrt(np.abs(np.sin(np.linspace(0, np.pi, 1058)))), 2048)
    low = np.fft.rfft(track[at:at + 2822] * np.hanning(2822), 8192)[:186]
    blocks = np.array([block(track[at - lead:][:10240], *network) for lead in [1411, 1940, 2469, 2999, 3528]])
    if blocks[0, -1] < 0.4:
        blocks[1:] = 0
    np.concatenate([unit(np.abs(wide)), unit(np.sqrt(np.abs(low))), blocks.ravel()]).astype(np.float32).tofile(path)


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3])
