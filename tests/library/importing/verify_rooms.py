"""Reads the room links of a sample set, sharing no code with the product.

usage: verify_rooms.py SET ROOM=DIRECT... [--alone ROOM...]
Each ROOM=DIRECT names a room sample and the direct sample that it must be linked with, both ways; each room after
--alone must have no link, and no direct sample may name it.
"""
import struct
import sys

import cbor2


def chunks(data):
    offset = 64
    while offset < len(data) - 32:
        kind, flags, length, uid = struct.unpack_from("<IIQQ", data, offset)
        yield struct.pack("<I", kind).decode(), uid, data[offset + 24 : offset + 24 + length]
        offset = (offset + 28 + length + 15) // 16 * 16


def main(path, *arguments):
    data = open(path, "rb").read()
    assert data[:8] == b"QUB6\r\n\x1a\n"
    found = {name: payload for name, uid, payload in chunks(data) if uid == 0}
    layers = {layer[1]: layer.get(3, 6) for layer in cbor2.loads(found["MTAD"])[9]}
    samples = {sample[2]: sample for sample in cbor2.loads(found["SMPL"])}

    split = arguments.index("--alone") if "--alone" in arguments else len(arguments)
    pairs = [argument.split("=") for argument in arguments[:split]]
    alone = arguments[split + 1 :]
    for room, direct in pairs:
        r, d = samples[room], samples[direct]
        slot = layers[r[3]]
        assert 1 <= slot <= 3 and layers[d[3]] == 0, (room, direct)
        assert r.get(21) == d[1], (room, r.get(21), d[1])
        assert d.get(26, [0, 0, 0])[slot - 1] == r[1], (direct, d.get(26))
        print(f"{room}: key 21 = {r[21]} ({direct}); {direct}: key 26 = {d[26]}")
    for room in alone:
        r = samples[room]
        assert 1 <= layers[r[3]] <= 3 and 21 not in r, room
        assert all(r[1] not in sample.get(26, []) for sample in samples.values()), room
        print(f"{room}: no key 21, named by no key 26")


main(*sys.argv[1:])
