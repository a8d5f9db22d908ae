"""Checks a sample set against docs/formats.md, sharing no code with the product.

usage: verify_set.py SET EXPECTED_PCM    (the packed audio of all samples in a row)
"""
import hashlib
import struct
import subprocess
import sys

import cbor2


def crc32c(data):
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = crc >> 1 ^ (0x82F63B78 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF


def digest(data):
    return hashlib.blake2b(data, digest_size=16).digest()


def canonical(payload):
    value = cbor2.loads(payload)
    assert cbor2.dumps(value, canonical=True) == payload, value
    return value


def walk(data):
    """Yields each chunk as its directory row and its payload."""
    offset = 64
    while offset < len(data) - 32:
        kind, flags, length, uid = struct.unpack_from("<IIQQ", data, offset)
        covered = data[offset : offset + 24 + length]
        end = offset + 28 + length
        assert struct.pack("<I", crc32c(covered)) == data[end - 4 : end]
        yield [kind, uid, offset, length, flags, crc32c(covered), digest(covered)], covered[24:]
        offset = (end + 15) // 16 * 16
        assert not any(data[end:offset])
    assert offset == len(data) - 32


def flac(body, *arguments):
    return subprocess.run(["flac", "-s", *arguments, "-"], input=body, stdout=subprocess.PIPE, check=True).stdout


def decode(payload, sample, role, first_frame):
    head = struct.unpack_from("<4sHHIHBBQQQ16sIHH", payload)
    codec, frames, pcm = head[1], head[8], payload[64:]
    if codec == 1:
        flac(pcm, "-t")
        assert struct.unpack_from(">HH", pcm, 8) == (4096, 4096)
        pcm = flac(pcm, "-dc", "--force-raw-format", "--endian=little", "--sign=signed")
    rate, bits, channels = sample[8], sample[9], sample[10]
    assert len(pcm) == frames * channels * bits // 8
    assert head == (b"PCMA", codec, bits, rate, channels, role, 1, first_frame, frames, len(pcm), digest(pcm), 0,
                    4096 * codec, 0)
    return pcm


def main(set_path, pcm_path):
    data = open(set_path, "rb").read()
    *listed, (dirc, dirc_payload) = walk(data)
    pointer = (dirc[2], dirc[3] + 28)
    assert struct.unpack_from("<8sHHIQQ16sQII", data) == (
        b"QUB6\r\n\x1a\n", 1, 0, 0b1100, *pointer, dirc[6], len(data), 0, crc32c(data[:60]))
    assert struct.unpack("<QQQ8s", data[-32:]) == (*pointer, len(data), b"QUBEND\x1a\n")
    assert canonical(dirc_payload) == [row for row, _ in listed]

    names = [struct.pack("<I", row[0]).decode() for row, _ in listed]
    assert names == "MTAD SUMM SMPL PEAK DESC AUDI AUDI AUDI AUDT AUDT LGCY zzzz".split()
    assert [row[4] for row, _ in listed] == [name in ("MTAD", "SMPL", "AUDI", "AUDT") for name in names]
    chunks = {(name, row[1]): payload for name, (row, payload) in zip(names, listed)}

    mtad, summary, samples, origin = (canonical(chunks[name, 0]) for name in ("MTAD", "SUMM", "SMPL", "LGCY"))
    assert mtad == {
        1: 1, 4: "Ébène", 5: "snare", 8: ["dry", "wood"], 9: [{1: 1, 2: "Direct", 3: 0, 4: 1.0, 9: True}],
        10: [{1: 1, 2: "Center"}], 11: [{1: 1, 2: float("-inf"), 3: 100000.0, 5: 0.5}], 12: [-100, {1: b"\xff"}],
        20: {1: b"Qub", 2: bytes([1, 2, 3]) + bytes(13)}, 23: 9, 24: listed[names.index("AUDI")][0][2], 25: {1: 250}}
    assert summary == {
        1: 3, 2: [[1, 3]], 3: [[1, 3]], 4: [[1, 3]], 5: [44100, 48000], 6: [16, 24, 32], 7: [1, 2],
        8: sum(sample[11] for sample in samples), 12: b"\3" * 256, 13: len(chunks["SMPL", 0]), 14: 32, 15: "later"}
    assert origin == {1: b"Q", 2: b"", 4: ["short"], 9: 0}
    assert chunks["PEAK", 0] == b"PKV1\4\0\0\0" + b"\7" * 24

    audio = b""
    for sample in samples:
        audio += decode(chunks["AUDI", sample[19]], sample, role=int(24 in sample), first_frame=0)
        if 24 in sample:
            audio += decode(chunks["AUDT", sample[24]], sample, role=2, first_frame=sample[25])
    assert audio == open(pcm_path, "rb").read()


if __name__ == "__main__":
    main(*sys.argv[1:])
