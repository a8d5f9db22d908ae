"""The onset network: it hears the mix and the separator's outputs, and marks each lane's hits every 10 ms."""

import numpy as np
import torch
from torch import nn
from torch.nn import functional

import reference
from separator import mixed_precision, spectra
from sounds import OPENNESS_OF, OTHER, RATE, STEM_OF

HOP = reference.FRAME_HOP
CHANNELS, LOOKAHEAD, PROJECTED, HIDDEN = (32, 32, 32), (1, 0, 0), 160, 128
PLANE_MEAN, PLANE_SCALE = -2.5, 2.5
TOMS_THRESHOLD_BIAS = 0.25  # The plug-in adds this to what the checkpoint says.
WINDOW = np.hanning(2049)[:-1].astype(np.float32)
MEL_FILTERS = reference.mel_filters().T.astype(np.float32)


class OnsetNetwork(nn.Module):
    def __init__(self):
        super().__init__()
        self.convs = nn.ModuleList(nn.Conv2d(inputs, outputs, 3, (1, 2), (0, 1))
                                   for inputs, outputs in zip((8, *CHANNELS), CHANNELS))
        self.projection = nn.Linear(11 * CHANNELS[-1], PROJECTED)
        self.gru = nn.GRU(PROJECTED, HIDDEN, batch_first=True)
        self.onset_head, self.velocity_head = nn.Linear(HIDDEN, OTHER), nn.Linear(HIDDEN, OTHER)
        self.hat_head, self.offset_head = nn.Linear(HIDDEN, 1), nn.Linear(HIDDEN, OTHER)
        self.register_buffer("thresholds", torch.full((OTHER,), 0.5))
        for layer in (*self.convs, self.projection):
            nn.init.kaiming_normal_(layer.weight)
        nn.init.constant_(self.onset_head.bias, -3)

    def forward(self, log_mel):
        """From [clip, frame, band, plane]: onset logits, velocities, the hat's openness and offsets in frames."""
        x = functional.pad((log_mel - PLANE_MEAN) / PLANE_SCALE, (0, 0, 0, 0, 2 * len(CHANNELS) - 1, 1))
        with mixed_precision():
            x = x.permute(0, 3, 1, 2)
            for conv in self.convs:
                x = conv(x).relu()
            x = self.projection(x.transpose(1, 2).flatten(2)).relu()
        x = self.gru(x.float())[0]
        return [head(x) for head in (self.onset_head, self.velocity_head, self.hat_head, self.offset_head)]

    def tensors(self):
        """The checkpoint that OnsetModels.h describes."""
        layers = {2 * i: conv for i, conv in enumerate(self.convs)} | {16: self.projection}
        layers |= {82: self.onset_head, 84: self.velocity_head, 86: self.hat_head, 88: self.offset_head}
        tensors = dict(enumerate(self.gru.all_weights[0], 18))
        for first_id, layer in layers.items():
            tensors |= {first_id: layer.weight, first_id + 1: layer.bias}
        tensors = {tensor_id: values.detach().numpy() for tensor_id, values in tensors.items()}
        thresholds = self.thresholds.numpy() - TOMS_THRESHOLD_BIAS * (np.arange(OTHER) == STEM_OF["tom"])
        return tensors | {90: np.zeros((1, HIDDEN)), 91: np.zeros(1), 100: np.full(8, PLANE_MEAN),
                          101: np.full(8, PLANE_SCALE), 102: thresholds, 103: np.array(LOOKAHEAD)}


    @torch.no_grad()
    def load_tensors(self, tensors):
        """The inverse of `tensors`, from a checkpoint read as {id: array}."""
        layers = {2 * i: conv for i, conv in enumerate(self.convs)} | {16: self.projection}
        layers |= {82: self.onset_head, 84: self.velocity_head, 86: self.hat_head, 88: self.offset_head}
        targets = dict(enumerate(self.gru.all_weights[0], 18))
        for first_id, layer in layers.items():
            targets |= {first_id: layer.weight, first_id + 1: layer.bias}
        for tensor_id, values in targets.items():
            values.copy_(torch.from_numpy(tensors[tensor_id]).reshape(values.shape))
        self.thresholds[:] = torch.from_numpy(tensors[102] + TOMS_THRESHOLD_BIAS * (np.arange(OTHER) == STEM_OF["tom"]))


def example(recording, separator):
    """What `loss` needs of a recording, a row per frame."""
    mix = recording.stems.sum(0)
    bins = spectra(np.vstack([mix, separator.separate(mix)]), WINDOW, HOP)
    power = bins.real**2 + bins.imag**2
    log_mel = np.log10(power.reshape(-1, power.shape[-1]) @ MEL_FILTERS + 1e-8).reshape(*power.shape[:2], -1)

    onsets, velocities, openness, offsets = truth = np.zeros((4, power.shape[1], OTHER + 1), np.float32)
    for note in recording.notes:
        position = note.seconds * RATE / HOP
        near = np.arange(max(round(position) - 1, 0), round(position) + 2)
        onsets[near, note.stem] = np.maximum(onsets[near, note.stem], (1.6 - np.abs(near - position)).clip(0, 1))
        velocities[near, note.stem] = note.force
        openness[near, note.stem] = OPENNESS_OF.get(note.role, 0)
        offsets[near, note.stem] = (position - near).clip(-0.5, 0.5)
    return tuple(torch.from_numpy(np.ascontiguousarray(each)).half()
                 for each in (log_mel.transpose(1, 2, 0), *truth[..., :OTHER]))


def loss(network, log_mel, onsets, velocities, openness, offsets, teacher=None, keep=0.0):
    """With a `teacher`, the onset targets are its probabilities by the share `keep` and the labels by the rest, so
    that a network going on from the teacher's weights learns new playing without forgetting what it heard."""
    def at_hits(weight, error):
        return (weight * error**2).sum() / (weight.sum() + 1)

    logits, velocity, hat, offset = network(log_mel)
    targets = onsets
    if teacher is not None:
        with torch.no_grad():
            targets = torch.lerp(onsets, teacher(log_mel)[0].sigmoid(), keep)
    hats = slice(STEM_OF["closed"], STEM_OF["closed"] + 1)
    rarity = torch.tensor((1, 1, 1, 1.3, 1.3, 2))
    return dict(onsets=10 * functional.binary_cross_entropy_with_logits(logits, targets, pos_weight=1.5 * rarity),
                velocity=at_hits(onsets, velocity - velocities),
                hat=0.3 * at_hits(onsets[..., hats], hat - openness[..., hats]),
                offset=0.2 * at_hits(onsets, offset - offsets))


@torch.no_grad()
def peaks(network, log_mel):
    """Per lane, the times and probabilities of the peaks among which the plug-in's threshold chooses."""
    p = network(log_mel[None].float())[0][0].sigmoid().numpy().T
    is_peak = (p[:, 1:-1] > p[:, :-2]) & (p[:, 1:-1] >= p[:, 2:])
    frames = [np.flatnonzero(row) + 1 for row in is_peak]
    return [(at * HOP / RATE, lane[at]) for lane, at in zip(p, frames)]


def count_matches(found, played, tolerance_seconds=0.05):
    """Both are ascending times; each is matched at most once."""
    i = j = matches = 0
    while i < len(found) and j < len(played):
        hit = abs(found[i] - played[j]) <= tolerance_seconds
        early = found[i] < played[j]
        matches, i, j = matches + hit, i + (hit or early), j + (hit or not early)
    return matches


def f_measures(network, separator, recordings, thresholds):
    """[threshold, lane]"""
    matched, listed = np.zeros((2, len(thresholds), OTHER))
    for recording in recordings:
        for lane, (times, probabilities) in enumerate(peaks(network, example(recording, separator)[0])):
            played = [note.seconds for note in recording.notes if note.stem == lane]
            for row, threshold in enumerate(thresholds):
                found = times[probabilities >= threshold]
                matched[row, lane] += count_matches(found, played)
                listed[row, lane] += len(found) + len(played)
    return 2 * matched / listed
