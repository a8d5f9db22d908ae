"""The separator as it is trained: a transformer with one token per frame, which gives each stem a share of each bin.

tools/weights/FrameSeparator.h builds it into the plug-in's shape, which has a token per band. `describe` and `mask_of`
compute what the fixed layers made there compute, and must change with them.
"""

import numpy as np
import scipy.fft as fft
import torch
from torch import nn
from torch.nn import functional

from sounds import OTHER, RATE

FFT_SIZE, HOP, DELAY, CONTEXT = 4096, 1024, 4, 32
WIDTH, HEADS, HIDDEN = 256, 8, 512
FIRST_LAGS = ((4, 4, 4, 3, 5, 2, 6, 1), (0, 1, 1, 2, 2, 3, 4, 6), (1, 1, 2, 3, 4, 5, 8, 12), (0, 1, 2, 3, 4, 4, 7, 16))
EMBEDDED = WIDTH - 2
CELLS = 6
# Off in training where the processor lacks bfloat16: emulated, it takes several times as long as float32.
MIXED_PRECISION = True
WINDOW = np.hanning(FFT_SIZE + 1)[:-1].astype(np.float32)

BAND_WIDTHS = np.repeat((6, 10, 14, 22, 36, 44, 52, 60, 33), (8, 5, 7, 8, 11, 8, 8, 8, 1))
BAND_STARTS = np.cumsum(BAND_WIDTHS) - BAND_WIDTHS
CELL_STARTS = (BAND_STARTS[:, None] - (-np.arange(CELLS) * BAND_WIDTHS[:, None] // CELLS)).ravel()
FEATURES = len(BAND_WIDTHS) * (1 + CELLS)

WINDOW_SCALE, SPECTRUM_GAIN, NORM_EPSILON, SHARE_SCALE = 1e-3, 2e4, 1e-5, 1 / 72
LEVEL_KNOTS = 12 * 1.2 ** -np.arange(64.0)[::-1]
LEVEL_AT_KNOTS = np.maximum(1 - LEVEL_KNOTS[:, None] / LEVEL_KNOTS, 0).mean(1)
MASK_RAMPS = ((0.647, 0.694, 1.418), (0.353, 100.0, 552.0))  # weight, slope, reach


def _mask_starts():
    """Bins share a mask over about a semitone."""
    starts = [0]
    while (following := starts[-1] + int(np.clip(starts[-1] / 16, 1, 64))) <= FFT_SIZE // 2:
        starts.append(following)
    return np.array(starts)


MASK_STARTS = _mask_starts()
MASK_OF_BIN = np.searchsorted(MASK_STARTS, np.arange(FFT_SIZE // 2 + 1), "right") - 1


def spectra(audio, window=WINDOW, hop=HOP):
    """[..., frame, bin]; frame k is centred on sample k * hop."""
    padded = np.pad(audio, [(0, 0)] * (audio.ndim - 1) + [(len(window) // 2,) * 2])
    return fft.rfft(np.lib.stride_tricks.sliding_window_view(padded, len(window), -1)[..., ::hop, :] * window)


def describe(mix_spectra):
    """[frame, band * 7]: each band's level, roughly in decibels, then the share of each sixth of the band."""
    def per_band(values):
        return np.add.reduceat(values, BAND_STARTS, -1)

    bins = mix_spectra * np.float32(WINDOW_SCALE / np.sqrt(FFT_SIZE))
    mean = np.repeat(per_band(bins.real + bins.imag) / (2 * BAND_WIDTHS), BAND_WIDTHS, -1).astype(np.float32)
    real, imaginary = bins.real - mean, bins.imag - mean
    energy = per_band(real**2 + imaginary**2)
    gain = SPECTRUM_GAIN / np.sqrt(energy / (2 * BAND_WIDTHS) + NORM_EPSILON)
    inverse_level = 1 / np.sqrt((gain**2 * energy + 2) / WIDTH + NORM_EPSILON)
    cells = np.add.reduceat(np.abs(real) + np.abs(imaginary), CELL_STARTS, -1).reshape(*energy.shape, CELLS)
    shares = cells * (gain * inverse_level * SHARE_SCALE)[..., None]
    level = np.interp(inverse_level, LEVEL_KNOTS, LEVEL_AT_KNOTS)
    return np.concatenate([level[..., None], shares], -1).reshape(len(bins), -1).astype(np.float32)


def mixed_precision():
    return torch.autocast("cpu", enabled=MIXED_PRECISION)


def mask_of(logits):
    """A sigmoid made of GELUs, to within 0.011. Unlike true sigmoids, the plug-in can take their sum from 1."""
    gelu = functional.gelu
    return sum(weight / (2 * reach) * (gelu(slope * logits + reach) - gelu(slope * logits - reach))
               for weight, slope, reach in MASK_RAMPS)


class FeedForward(nn.Module):
    def __init__(self):
        super().__init__()
        self.norm, self.expand, self.contract = nn.LayerNorm(WIDTH), nn.Linear(WIDTH, HIDDEN), nn.Linear(HIDDEN, WIDTH)

    def forward(self, x):
        return x + self.contract(functional.gelu(self.expand(self.norm(x))))

    def layers(self, base):
        return {base + 10: self.norm, base + 12: self.expand, base + 14: self.contract}


class TimeAttention(nn.Module):
    SPEEDS = 10000 ** -(torch.arange(16) / 16)

    def __init__(self, lags):
        """Each head starts out looking at the frame that is its lag ago; finding those unaided takes long."""
        super().__init__()
        self.norm = nn.LayerNorm(WIDTH)
        self.query, self.key, self.value, self.output = (nn.Linear(WIDTH, WIDTH) for _ in range(4))
        sharpness = torch.tensor([5.0, 3.5, 2.5, 2] + [0] * 12)
        with torch.no_grad():
            for layer, positions in ((self.query, -torch.tensor(lags)), (self.key, torch.zeros(HEADS))):
                angles = positions[:, None] * self.SPEEDS
                layer.bias.copy_(torch.cat([sharpness * angles.cos(), sharpness * angles.sin()], -1).flatten())
                layer.weight *= 0.3

    def forward(self, x):
        y = self.norm(x)
        q, k, v = (layer(y).unflatten(-1, (HEADS, -1)).transpose(1, 2) for layer in (self.query, self.key, self.value))
        positions = torch.arange(x.shape[1])
        angles = positions[:, None] * self.SPEEDS
        cos, sin = angles.cos().repeat(1, 2).to(q.dtype), torch.cat([-angles.sin(), angles.sin()], -1).to(q.dtype)
        q, k = (each * cos + each.roll(16, -1) * sin for each in (q * 32**-0.5, k))
        age = positions[:, None] - positions
        hidden = torch.where((age >= 0) & (age < CONTEXT), 0.0, -1e4).to(q.dtype)
        shares = (q @ k.transpose(-1, -2) + hidden).softmax(-1)
        return x + self.output((shares @ v).transpose(1, 2).reshape(x.shape))

    def layers(self, base):
        return dict(zip(range(base, base + 10, 2), (self.norm, self.query, self.key, self.value, self.output)))


class Separator(nn.Module):
    def __init__(self):
        super().__init__()
        centre, spread = self._initial_normalisation()
        self.register_buffer("centre", centre)
        self.register_buffer("spread", spread)

        self.embed = nn.Linear(FEATURES, EMBEDDED)
        self.first = FeedForward()
        self.attention = nn.ModuleList(TimeAttention(lags) for lags in FIRST_LAGS)
        self.feed_forward = nn.ModuleList(FeedForward() for _ in FIRST_LAGS)
        self.norm = nn.LayerNorm(WIDTH)
        self.mask_head = nn.Linear(WIDTH, OTHER * len(MASK_STARTS))
        self.onset_head = nn.Linear(WIDTH, OTHER)  # Only for training: it teaches the layers to tell the drums apart.
        nn.init.constant_(self.mask_head.bias, -2)
        nn.init.constant_(self.onset_head.bias, -3)

    @staticmethod
    def _initial_normalisation():
        typical_share = np.sqrt(2 * BAND_WIDTHS * WIDTH * 2 / np.pi) * SHARE_SCALE / CELLS
        centre = np.column_stack([np.full(len(BAND_WIDTHS), 0.3)] + [typical_share] * CELLS)
        spread = np.column_stack([np.full(len(BAND_WIDTHS), 0.06)] + [typical_share] * CELLS)
        return torch.tensor(centre).float().flatten(), torch.tensor(spread).float().flatten()

    def forward(self, features):
        """Mask logits [clip, frame, stem, mask] and onset logits, each for the frame DELAY before."""
        x = functional.pad(self.embed((features - self.centre) / self.spread).float(), (0, WIDTH - EMBEDDED))
        x = self.first(x)
        for attention, feed_forward in zip(self.attention, self.feed_forward):
            x = feed_forward(attention(x))
        x = functional.gelu(self.norm(x))
        return self.mask_head(x).float().unflatten(-1, (OTHER, -1)), self.onset_head(x).float()

    @torch.no_grad()
    def separate(self, mix):
        """[7, sample] from a mono mix, as the plug-in gives them."""
        mixture = spectra(np.pad(mix, (0, (DELAY + 2) * HOP)))
        with mixed_precision():
            logits = self(torch.from_numpy(describe(mixture))[None])[0][0, DELAY:]
        masks = mask_of(logits.double()).float().numpy().swapaxes(0, 1)
        frames = fft.irfft(np.repeat(masks, np.bincount(MASK_OF_BIN), -1) * mixture[:-DELAY]) * (WINDOW / 1.5)
        quarters = frames.reshape(OTHER, -1, 4, HOP)
        sums = np.zeros((OTHER, quarters.shape[1] + 3, HOP), np.float32)
        for quarter in range(4):
            sums[:, quarter : quarter + quarters.shape[1]] += quarters[:, :, quarter]
        stems = sums.reshape(OTHER, -1)[:, FFT_SIZE // 2 :][:, : len(mix)]
        return np.vstack([stems, mix - stems.sum(0)])

    def _layers(self):
        layers = {0: self.norm, 18: self.mask_head, **self.first.layers(8192 + 64)}
        for layer, (attention, feed_forward) in enumerate(zip(self.attention, self.feed_forward), 1):
            layers |= attention.layers(8192 + 64 * layer + 16) | feed_forward.layers(8192 + 64 * layer + 16)
        return layers

    @torch.no_grad()
    def load_tensors(self, tensors):
        """The separator of a checkpoint read as {id: array}, to hear what it gives; its training state is lost."""
        self.centre.zero_()
        self.spread.fill_(1)
        targets = {16: self.embed.weight, 17: self.embed.bias}
        for first_id, layer in self._layers().items():
            targets |= {first_id: layer.weight, first_id + 1: layer.bias}
        for tensor_id, values in targets.items():
            values.copy_(torch.from_numpy(tensors[tensor_id]).reshape(values.shape))

    @torch.no_grad()
    def continue_from(self, tensors):
        """Takes up training from a checkpoint: the embedding is unfolded back onto `centre` and `spread`, and the
        onset head, which no checkpoint keeps, starts silent so that it learns before it moves the layers."""
        self.load_tensors(tensors)
        embedding = torch.from_numpy(tensors[16]).float().reshape(self.embed.weight.shape)
        bias = torch.from_numpy(tensors[17]).float().reshape(self.embed.bias.shape)
        centre, spread = self._initial_normalisation()
        self.centre.copy_(centre)
        self.spread.copy_(spread)
        self.embed.weight.copy_(embedding * self.spread)
        self.embed.bias.copy_(bias + embedding @ self.centre)
        nn.init.zeros_(self.onset_head.weight)

    def tensors(self):
        """The checkpoint that FrameSeparator.h describes."""
        layers = self._layers()
        embedding = self.embed.weight / self.spread
        tensors = {16: embedding, 17: self.embed.bias - embedding @ self.centre, 20: torch.tensor(MASK_OF_BIN)}
        for first_id, layer in layers.items():
            tensors |= {first_id: layer.weight.half(), first_id + 1: layer.bias}
        return {tensor_id: values.detach().numpy() for tensor_id, values in tensors.items()}


def example(recording):
    """What `loss` needs of a recording, a row per frame."""
    stems = spectra(recording.stems)
    power = np.add.reduceat(stems.real**2 + stems.imag**2, MASK_STARTS, -1).swapaxes(0, 1)
    onsets = np.zeros((len(power), OTHER + 1), np.float32)
    for note in recording.notes:
        closeness = 1.25 - np.abs(np.arange(len(power)) - note.seconds * RATE / HOP)
        onsets[:, note.stem] = np.maximum(onsets[:, note.stem], closeness.clip(0, 1))
    return (torch.from_numpy(describe(stems.sum(0))).half(), torch.from_numpy(power).bfloat16(),
            torch.from_numpy(onsets[:, :OTHER]).half())


def loss(network, features, power, onsets):
    with mixed_precision():
        logits, onset_logits = (each[:, 2 * DELAY :] for each in network(features))
    power, onsets = power[:, DELAY:-DELAY] + 1e-12, onsets[:, DELAY:-DELAY]
    total = power.sum(2, keepdim=True)
    power = power[:, :, :OTHER]

    # The stems are taken to be uncorrelated, which lets powers stand for signals.
    masks = logits.sigmoid()
    error = (power * (1 - 2 * masks) + total * masks**2).sum((1, 3))
    floor = 1e-3 * total.sum((1, 3))
    distortion_db = 10 * torch.log10((error + floor) / (power.sum((1, 3)) + floor)).mean()

    # Quiet bins hardly count towards distortion, but the onset network listens to them.
    weight = total**0.2
    weight /= weight.mean((1, 3), keepdim=True)
    shares = (weight * functional.binary_cross_entropy_with_logits(logits, power / total, reduction="none")).mean()
    hits = functional.binary_cross_entropy_with_logits(onset_logits, onsets)
    return dict(distortion=0.02 * distortion_db, shares=shares, onsets=2 * hits)
