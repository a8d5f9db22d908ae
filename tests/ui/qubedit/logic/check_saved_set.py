"""Reads a saved sample set on its own, sharing no code with the product, and prints the packed audio of every
sample in table order to stdout after checking every chunk's checksum and every payload's head and hash; FLAC bodies
are tested with flac -t.

usage: check_saved_set.py SET > AUDIO
"""
import hashlib
import os
import struct
import sys

import cbor2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "format"))
from verify_set import crc32c, flac  # noqa: E402


def chunks(data):
    offset = 64
    while offset < len(data) - 32:
        kind, _, length, uid = struct.unpack_from("<IIQQ", data, offset)
        covered = data[offset : offset + 24 + length]
        end = offset + 28 + length
        assert struct.pack("<I", crc32c(covered)) == data[end - 4 : end]
        yield struct.pack("<I", kind).decode("latin-1"), uid, covered[24:]
        offset = (end + 15) // 16 * 16


def packed(payload):
    codec, bits, rate, channels = struct.unpack_from("<HHIH", payload, 4)
    plain_bytes, plain_hash = struct.unpack_from("<Q16s", payload, 32)
    assert payload[:4] == b"PCMA"
    body = payload[64:]
    if codec == 1:
        flac(body, "-t")
        body = flac(body, "-dc", "--force-raw-format", "--endian=little", "--sign=signed")
    assert len(body) == plain_bytes
    assert hashlib.blake2b(body, digest_size=16).digest() == plain_hash
    return body


def main(set_path):
    data = open(set_path, "rb").read()
    assert data[:8] == b"QUB6\r\n\x1a\n" and data[-8:] == b"QUBEND\x1a\n"
    found = {(kind, uid): payload for kind, uid, payload in chunks(data)}
    print(" ".join(sorted({kind for kind, _ in found})), file=sys.stderr)
    audio = b""
    for sample in cbor2.loads(found["SMPL", 0]):
        audio += packed(found["AUDI", sample[19]])
        if 24 in sample:
            audio += packed(found["AUDT", sample[24]])
    sys.stdout.buffer.write(audio)


main(*sys.argv[1:])
