"""The networks' forward passes in plain NumPy: whole signals at once, in double precision, with no streaming state.

The tests hold the plug-in's runtime against these, and training can hold its own models against them too.

    reference.py NETWORK MODEL INPUT OUTPUT [name=integer ...]

NETWORK is separator, onset or frame. The files are checkpoints; INPUT and OUTPUT hold one tensor, with id 0.
"""

import itertools
import math
import sys

import numpy as np

import checkpoint

RATE = 44100
FRAME_HOP = 441
PRIMING_FRAMES = 20


def sigmoid(x):
    return 0.5 + 0.5 * np.tanh(0.5 * x)


def gelu(x):
    return 0.5 * x * (1 + np.vectorize(math.erf)(x / math.sqrt(2)))


def relu(x):
    return np.maximum(x, 0)


def dense(model, first_id, x):
    return x @ model[first_id].T + model[first_id + 1]


def norm(model, first_id, x):
    centred = x - x.mean(-1, keepdims=True)
    return centred / np.sqrt(centred.var(-1, keepdims=True) + 1e-5) * model[first_id] + model[first_id + 1]


def spectra(audio, window, hop):
    """[..., frame, bin]. Frame k is centred on sample k * hop; before its start the signal is its own reflection."""
    padded = np.concatenate([audio[..., len(window) // 2 : 0 : -1], audio], -1)
    frames = np.lib.stride_tricks.sliding_window_view(padded, len(window), -1)[..., ::hop, :]
    return np.fft.rfft(frames * window)


def gru(from_input, hidden_weights, hidden_bias):
    """from_input is [frame, gate], ordered reset, update, candidate."""
    hidden, states = np.zeros(len(hidden_bias) // 3), []
    for x in from_input:
        (xr, xz, xn), (hr, hz, hn) = np.split(x, 3), np.split(hidden_weights @ hidden + hidden_bias, 3)
        update = sigmoid(xz + hz)
        hidden = (1 - update) * np.tanh(xn + sigmoid(xr + hr) * hn) + update * hidden
        states.append(hidden)
    return np.array(states)


def conv(x, weights, bias, stride, lookahead):
    """x is [frame, channel, bin]; weights are [out, in, time tap, bin tap]. The last `lookahead` frames never come."""
    padded = np.pad(x, ((2 - lookahead, 0), (0, 0), (1, 1)))
    patches = np.lib.stride_tricks.sliding_window_view(padded, (3, 3), (0, 2))[:, :, ::stride]
    return relu(np.einsum("tcfjq,ocjq->tof", patches, weights) + bias[:, None])


def primed(audio):
    return np.concatenate([np.zeros(audio.shape[:-1] + (PRIMING_FRAMES * FRAME_HOP,)), audio], -1)


# The separator


def rotate(x):
    """Rotary positions, in the rotate-half form, on [..., position, head width]."""
    half = x.shape[-1] // 2
    angles = np.arange(x.shape[-2])[:, None] / 10000 ** (np.arange(half) / half)
    turned = (x[..., :half] + 1j * x[..., half:]) * np.exp(1j * angles)
    return np.concatenate([turned.real, turned.imag], -1)


def attend(q, k, v, context):
    """On [..., position, head width]. With a context, a position sees itself and context - 1 before it."""
    if context is not None:
        q, k = rotate(q), rotate(k)
    scores = q @ k.swapaxes(-1, -2) / math.sqrt(q.shape[-1])
    if context is not None:
        age = np.subtract.outer(np.arange(q.shape[-2]), np.arange(q.shape[-2]))
        scores = np.where((age >= 0) & (age < context), scores, -np.inf)
    shares = np.exp(scores - scores.max(-1, keepdims=True))
    return shares / shares.sum(-1, keepdims=True) @ v


def block(model, base, x, head_width, context=None):
    """x is [sequence, position, width]. A half that the model lacks is the identity."""
    if base + 8 in model:
        y = norm(model, base, x)
        q, k, v = (dense(model, base + i, y).reshape(*x.shape[:2], -1, head_width).swapaxes(1, 2) for i in (2, 4, 6))
        x = x + dense(model, base + 8, attend(q, k, v, context).swapaxes(1, 2).reshape(*x.shape[:2], -1))
    if base + 14 in model:
        x = x + dense(model, base + 14, gelu(dense(model, base + 12, norm(model, base + 10, x))))
    return x


def overlap_add(frames, window, hop):
    """frames is [frame, ..., sample]; returns the samples that no further frame would reach."""
    sums = np.zeros(frames.shape[1:-1] + (len(frames) * hop + len(window),))
    weight = np.zeros(sums.shape[-1])
    for k, frame in enumerate(frames):
        sums[..., k * hop : k * hop + len(window)] += frame * window
        weight[k * hop : k * hop + len(window)] += window**2
    final = slice(len(window) // 2, len(frames) * hop)
    return sums[..., final] / weight[final]


def separator(model, audio, hop=1024, head_width=32, context=32, delay=4, sources=7):
    """audio is [sample, channel]; returns [sample, source, channel]. Source 2 is the toms, source 3 the hi-hat."""
    window = model[6]
    mixture = spectra(audio.T, window, hop).swapaxes(0, 1) / math.sqrt(len(window))  # [frame, channel, bin]
    frames, channels, bins = mixture.shape

    bands = list(itertools.takewhile(model.__contains__, itertools.count(4096, 16)))
    edges = np.cumsum([len(model[band]) // (2 * channels) for band in bands])[:-1]
    parts = np.split(np.stack([mixture.real, mixture.imag], 2), edges, -1)
    x = np.stack([dense(model, b + 2, norm(model, b, p.reshape(frames, -1))) for b, p in zip(bands, parts)], 1)

    for layer in range(8192, max(model) + 1, 64):
        x = block(model, layer, x, head_width)
        x = block(model, layer + 16, x.swapaxes(0, 1), head_width, context).swapaxes(0, 1)

    x = gelu(norm(model, 0, x))
    features = np.concatenate([dense(model, band + 4, x[:, i]) for i, band in enumerate(bands)], -1)
    features = gelu(features).reshape(frames, bins, -1)
    filters = dense(model, 2, features).reshape(frames, bins, -1, sources, channels, 2) @ np.array([1, 1j])
    gains = sigmoid(dense(model, 4, features)) if 4 in model else np.ones((frames, bins, sources))

    taps = filters.shape[2]
    past = np.concatenate([np.zeros((delay + taps - 1, channels, bins)), mixture])
    delayed = np.stack([past[taps - 1 - tap :][:frames] for tap in range(taps)])
    estimates = np.einsum("fbtsc,tfcb,fbs->fscb", filters, delayed, gains)[delay:]
    return overlap_add(np.fft.irfft(estimates) * math.sqrt(len(window)), window, hop).transpose(2, 0, 1)


# The onset network


def mel_filters():
    """[band, bin]"""
    mels = np.linspace(*(2595 * np.log10(1 + hz / 700) for hz in (20, RATE / 2)), 86)
    points = 700 * (10 ** (mels / 2595) - 1)
    triangles = np.array([np.interp(np.arange(1025) * RATE / 2048, points[k : k + 3], [0, 1, 0]) for k in range(84)])
    return triangles / triangles.sum(-1, keepdims=True)


def log_mel(planes):
    """planes is [plane, sample]; returns [frame, plane, band]."""
    power = np.abs(spectra(planes, np.hanning(2049)[:-1], FRAME_HOP)) ** 2
    return np.log10(power @ mel_filters().T + 1e-8).swapaxes(0, 1)


def onset(model, planes):
    """planes is [8, sample]: the mix, the stems in lane order and the seventh output, each mono.

    Returns [frame, 19]: six probabilities, six velocities, six offsets and the hat value. Frame k is at sample 441 k.
    """
    x = (log_mel(primed(planes)) - model[100][:, None]) / model[101][:, None]
    for layer, lookahead in enumerate(model[103]):
        x = conv(x, model[2 * layer], model[2 * layer + 1], 2, int(lookahead))
    x = relu(dense(model, 16, x.reshape(len(x), -1)))
    for base in filter(model.__contains__, range(18, 82, 8)):
        x = gru(x @ model[base].T + model[base + 2], model[base + 1], model[base + 3])
    heads = [sigmoid(dense(model, 82, x)), dense(model, 84, x), dense(model, 88, x), dense(model, 86, x)]
    return np.concatenate(heads, -1)[PRIMING_FRAMES:]


# The model set's frame network


def frame(model, audio, base=0):
    """audio is mono; returns [frame, output] probabilities. Matrices have a row per input, and their bias next.

    Ids: 2 i conv layer i; 16 dense; 18 and 20 recurrent input and hidden; 22 output; 30 window; 31 band filters as
    [band, bin]; 32 and 33 band means and scales; 34 each conv layer's stride and lag.
    """
    power = np.abs(spectra(primed(audio), model[30], FRAME_HOP)) ** 2
    x = ((np.log10(power @ model[31].T + 1e-8) - model[32]) * model[33])[:, None]
    for layer, (stride, lag) in enumerate(model[34].astype(int)):
        weights = model[2 * layer].reshape(3, x.shape[1], 3, -1).transpose(3, 1, 0, 2)
        x = conv(x, weights, model[2 * layer + 1], stride, lag)
    x = relu(x.swapaxes(1, 2).reshape(len(x), -1) @ model[16] + model[17])
    x = gru(x @ model[18] + model[19], model[20].T, model[21])
    return sigmoid(x @ model[22] + model[23])[base + PRIMING_FRAMES :]


def main(network, model_path, input_path, output_path, *settings):
    forward = {"separator": separator, "onset": onset, "frame": frame}[network]
    options = {name: int(value) for name, value in (setting.split("=") for setting in settings)}
    checkpoint.write(output_path, {0: forward(checkpoint.read(model_path), checkpoint.read(input_path)[0], **options)})


if __name__ == "__main__":
    main(*sys.argv[1:])
