"""Writes the decrypted body of a weights container to standard output, with the cipher written out from RFC 8439."""

import hashlib
import struct
import sys

import numpy as np

COLUMNS_AND_DIAGONALS = [(0, 4, 8, 12), (1, 5, 9, 13), (2, 6, 10, 14), (3, 7, 11, 15),
                         (0, 5, 10, 15), (1, 6, 11, 12), (2, 7, 8, 13), (3, 4, 9, 14)]


def rounds(state):
    x = state.copy()
    for a, b, c, d in 10 * COLUMNS_AND_DIAGONALS:
        for p, q, r, bits in (a, b, d, 16), (c, d, b, 12), (a, b, d, 8), (c, d, b, 7):
            x[p] += x[q]
            x[r] ^= x[p]
            x[r] = x[r] << np.uint32(bits) | x[r] >> np.uint32(32 - bits)
    return x


def start_state(key, last_words, blocks=1):
    return np.repeat(np.frombuffer(b"expand 32-byte k" + key + last_words, "<u4")[:, None], blocks, 1)


def keystream(key, nonce, length):
    state = start_state(key, bytes(4) + nonce, length // 64 + 1)
    state[12] = np.arange(state.shape[1])
    return (rounds(state) + state).T.tobytes()[:length]


def poly1305(key, additional, message):
    data = b"".join(part + bytes(-len(part) % 16) for part in (additional, message))
    data += struct.pack("<2Q", len(additional), len(message))
    r, total = int.from_bytes(key[:16], "little") & 0x0FFFFFFC0FFFFFFC0FFFFFFC0FFFFFFF, 0
    for at in range(0, len(data), 16):
        total = (total + int.from_bytes(data[at : at + 16] + b"\1", "little")) * r % (2**130 - 5)
    return ((total + int.from_bytes(key[16:], "little")) % 2**128).to_bytes(16, "little")


with open(sys.argv[1], "rb") as file:
    header = file.read(128)
    content_key = hashlib.blake2b(b"Brontal 6 default content key", digest_size=32).digest()
    assert header[16:24] == hashlib.blake2b(content_key, digest_size=8).digest()

    key = rounds(start_state(content_key, header[56:72]))[[0, 1, 2, 3, 12, 13, 14, 15]].tobytes()
    additional = header
    while tag := file.read(16):
        chunk = file.read(4 << 20)
        stream = keystream(key, bytes(4) + header[72:80], 64 + len(chunk))
        assert tag == poly1305(stream[:32], additional, chunk)
        sys.stdout.buffer.write((np.frombuffer(chunk, "u1") ^ np.frombuffer(stream[64:], "u1")).tobytes())
        key, additional = stream[32:64], b""
