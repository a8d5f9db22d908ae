"""Reads the percussion bank of a SoundFont 2 file: which recordings each key of each kit plays."""

import mmap
import struct

import numpy as np

PERCUSSION_BANK = 128
INSTRUMENT, KEY_RANGE, VELOCITY_RANGE, SAMPLE = 41, 43, 44, 53
WHOLE_RANGE = 127 << 8


class SoundFont:
    def __init__(self, path):
        with open(path, "rb") as file:
            data = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
        self.chunks = dict(_chunks(memoryview(data)[12:]))
        self.pcm = np.frombuffer(self.chunks[b"smpl"], "<i2")
        self.samples = self._table(b"shdr", "<20s5IBbHH")
        presets, instruments = self._table(b"phdr", "<20s3H3I"), self._table(b"inst", "<20sH")
        self.instruments = self._zones([entry[1] for entry in instruments], b"ibag", b"igen")
        preset_zones = self._zones([entry[3] for entry in presets], b"pbag", b"pgen")
        self.kits = {_text(p[0]): zones for p, zones in zip(presets, preset_zones) if p[2] == PERCUSSION_BANK}

    def layers(self, kit, key):
        """The key's sample numbers, grouped by velocity range, softest first: one number if mono, two if stereo."""
        by_velocity = {}
        for outer in self.kits[kit]:
            if INSTRUMENT in outer and _covers(outer, key):
                for zone in self.instruments[outer[INSTRUMENT]]:
                    if SAMPLE in zone and _covers(zone, key):
                        top = min(z.get(VELOCITY_RANGE, WHOLE_RANGE) >> 8 for z in (outer, zone))
                        by_velocity.setdefault(top, {})[zone[SAMPLE]] = None
        return list(dict.fromkeys(tuple(by_velocity[top])[:2] for top in sorted(by_velocity)))

    def audio(self, numbers):
        """Returns [channel, frame] and the sample rate."""
        channels = [self.pcm[self.samples[n][1] : self.samples[n][2]] for n in numbers]
        length = min(map(len, channels))
        return np.stack([channel[:length] for channel in channels]) / 32768, self.samples[numbers[0]][5]

    def _table(self, name, layout):
        return list(struct.iter_unpack(layout, self.chunks[name]))

    def _zones(self, first_bags, bag_name, generator_name):
        bags, generators = self._table(bag_name, "<2H"), self._table(generator_name, "<2H")
        zones = [dict(generators[bag[0] : following[0]]) for bag, following in zip(bags, bags[1:])]
        return [zones[first:end] for first, end in zip(first_bags, first_bags[1:])]


def _chunks(data):
    while len(data) >= 8:
        name, size = struct.unpack_from("<4sI", data)
        if name == b"LIST":
            yield from _chunks(data[12 : 8 + size])
        else:
            yield name, data[8 : 8 + size]
        data = data[8 + size + size % 2 :]


def _covers(zone, key):
    keys = zone.get(KEY_RANGE, WHOLE_RANGE)
    return keys & 255 <= key <= keys >> 8


def _text(field):
    return field.split(b"\0")[0].decode()
