"""Reads the counts that the community lists for a sample set from its SMPL chunk, as docs/formats.md lays it out,
with a CBOR reader of its own so that the demo needs no packages beyond Python."""
import collections, struct


def cbor(data, at=0):
    """Decodes the CBOR item at `at`: the value and where the next item starts (definite lengths only)."""
    head = data[at]
    major, info = head >> 5, head & 31
    at += 1
    if major == 7:
        if info in (20, 21):
            return info == 21, at
        if info in (25, 26, 27):
            size = {25: 2, 26: 4, 27: 8}[info]
            form = {25: ">e", 26: ">f", 27: ">d"}[info]
            return struct.unpack_from(form, data, at)[0], at + size
        return None, at
    if info < 24:
        argument = info
    else:
        size = 1 << (info - 24)
        argument = int.from_bytes(data[at:at + size], "big")
        at += size
    if major == 0:
        return argument, at
    if major == 1:
        return -1 - argument, at
    if major in (2, 3):
        chunk = data[at:at + argument]
        return (chunk if major == 2 else chunk.decode()), at + argument
    if major == 4:
        items = []
        for _ in range(argument):
            item, at = cbor(data, at)
            items.append(item)
        return items, at
    if major == 5:
        mapping = {}
        for _ in range(argument):
            key, at = cbor(data, at)
            mapping[key], at = cbor(data, at)
        return mapping, at
    raise ValueError("unsupported CBOR item")


def chunks(data):
    """Each chunk's four-letter type and payload, in file order."""
    offset = 64
    while offset + 28 <= len(data) - 32:
        length = struct.unpack_from("<Q", data, offset + 8)[0]
        yield data[offset:offset + 4], data[offset + 24:offset + 24 + length]
        offset += (28 + length + 15) // 16 * 16


def qub_stats(path):
    """The set's figures as the community lists them, and a row for each articulation; None without samples."""
    data = open(path, "rb").read()
    found = {kind: payload for kind, payload in chunks(data) if kind in (b"MTAD", b"SMPL")}
    if b"SMPL" not in found:
        return None
    samples, _ = cbor(found[b"SMPL"])
    names = {}
    if b"MTAD" in found:
        metadata, _ = cbor(found[b"MTAD"])
        names = {a.get(1): a.get(2, "") for a in metadata.get(10, [])}
    ids = sorted({s.get(4) for s in samples}, key=lambda i: (i is None, i))

    def figures(chosen):
        takes = collections.Counter((s.get(3), s.get(5)) for s in chosen)
        return {"samples": len(chosen), "dynamic_groups": len({s.get(5) for s in chosen}),
                "round_robins": max(takes.values(), default=0)}

    whole = figures(samples)
    stats = dict(whole, articulations=len(ids), size_bytes=len(data),
                 round_robins=max(figures([s for s in samples if s.get(4) == i])["round_robins"] for i in ids),
                 rate=max((s.get(8, 0) for s in samples), default=0),
                 bits=max((s.get(9, 0) for s in samples), default=0))
    rows = [dict(figures([s for s in samples if s.get(4) == i]), index=n, name=names.get(i) or f"Articulation {n + 1}")
            for n, i in enumerate(ids)]
    return stats, rows
