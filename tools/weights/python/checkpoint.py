"""Checkpoint files: how NumPy hands tensors to make_weights and to the tests.

A file is "BTCK", then for each tensor its id, its bytes per value (2 or 4), its rank and its dimensions, all as
little-endian u32, then its values in row-major order as float16 or float32.
"""

import struct

import numpy as np

MAGIC = b"BTCK"


def write(path, tensors):
    """Writes {id: array}. A float16 array stays float16; anything else becomes float32."""
    with open(path, "wb") as file:
        file.write(MAGIC)
        for tensor_id, values in sorted(tensors.items()):
            values = np.atleast_1d(values)
            values = values.astype("<f2" if values.dtype == np.float16 else "<f4")
            file.write(struct.pack(f"<{3 + values.ndim}I", tensor_id, values.itemsize, values.ndim, *values.shape))
            file.write(values.tobytes())


def read(path):
    """Returns {id: float64 array}."""
    tensors = {}
    with open(path, "rb") as file:
        if file.read(len(MAGIC)) != MAGIC:
            raise ValueError(f"{path} is not a checkpoint")
        while head := file.read(12):
            tensor_id, value_bytes, rank = struct.unpack("<3I", head)
            shape = struct.unpack(f"<{rank}I", file.read(4 * rank))
            values = np.frombuffer(file.read(value_bytes * int(np.prod(shape))), f"<f{value_bytes}")
            tensors[tensor_id] = values.reshape(shape).astype(np.float64)
    return tensors
