"""Prints what mido finds in a MIDI file: the header, then a line for each track with its events at their ticks."""

import sys

import mido

FIELDS = ("name", "tempo", "numerator", "denominator", "channel", "note", "velocity", "control", "value")

clip = mido.MidiFile(sys.argv[1])
print("format", clip.type, "ticks", clip.ticks_per_beat)
for track in clip.tracks:
    tick = 0
    events = []
    for message in track:
        tick += message.time
        values = [getattr(message, field) for field in FIELDS if hasattr(message, field)]
        events.append(" ".join(map(str, [tick, message.type, *values])))
    print(", ".join(events))
