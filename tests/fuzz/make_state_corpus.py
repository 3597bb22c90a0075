#!/usr/bin/env python3
"""Writes crafted plug-in state blobs into corpus/state/: the seed corpus of the state fuzzer, replayed
by the unit tests. Each blob is the framework's container (magic "VC2!", length, XML, zero byte) or a
deliberately broken one."""

import struct
from pathlib import Path

OUT = Path(__file__).resolve().parent / "corpus" / "state"
MAGIC = 0x21324356

IDS = ["master_active", "master_gain", "band1_freq", "band2_freq", "band3_freq", "band4_freq", "band1_gain",
       "band2_gain", "band3_gain", "band4_gain", "band1_q", "band2_q", "band3_q", "band4_q", "band1_type",
       "band4_type", "band1_active", "band2_active", "band3_active", "band4_active", "lopass_freq",
       "hipass_freq", "preamp_type"]


def container(xml: bytes, length=None) -> bytes:
    return struct.pack("<Ii", MAGIC, len(xml) if length is None else length) + xml + b"\0"


def document(values) -> bytes:
    params = "".join(f'<PARAM ID="{i}" ValueFloat="{v}" ValueMidi="0">x</PARAM>' for i, v in values)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<ZorPRESET>{params}</ZorPRESET>'.encode()


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    valid = container(document([(i, 0.5) for i in IDS]))
    blobs = {
        "valid": valid,
        "truncated": valid[: len(valid) // 2],
        "only-header": valid[:8],
        "wrong-magic": b"VC3!" + valid[4:],
        "zero-length": container(document([("band2_gain", 0.75)]), 0),
        "negative-length": container(document([("band2_gain", 0.75)]), -5),
        "huge-length": container(document([("band2_gain", 0.75)]), 0x7FFFFFFF),
        "length-beyond-data": container(document([("band2_gain", 0.75)]), 100000),
        "not-xml": container(b"\x00\xff\xfe garbage <<<>>> \x01\x02"),
        "deep-nesting": container(b"<ZorPRESET>" + b"<a>" * 60000 + b"</a>" * 60000 + b"</ZorPRESET>"),
        "entity-expansion": container(b'<?xml version="1.0"?><!DOCTYPE z [<!ENTITY a "&a;&a;">]>'
                                      b'<ZorPRESET><PARAM ID="master_gain" ValueFloat="&a;"/></ZorPRESET>'),
        "huge-attribute": container(b'<ZorPRESET><PARAM ID="master_gain" ValueFloat="'
                                    + b"9" * 300_000 + b'"/></ZorPRESET>'),
        "not-numbers": container(document([(i, v) for i, v in zip(IDS, ["nan", "inf", "-inf", "NaN", "1e308",
                                                                         "-1e308", "1e39", "-0", "0x10"] * 3)])),
        "long-exponents": container(document([("band2_gain", "1e99999999999"), ("master_gain", "1e-99999999999"),
                                               ("band3_gain", "-" + "9" * 400 + "e-99999999999999")])),
        "far-out-of-range": container(document([(i, (-1) ** n * 10 ** (n % 12)) for n, i in enumerate(IDS)])),
        "duplicates": container(document([("band2_gain", 0.1), ("band2_gain", 0.9), ("preamp_type", 5.0)])),
        "unknown-ids-and-elements": container(b'<ZorPRESET><PROGRAM ID="band2_gain" ValueFloat="1"/>'
                                              b'<PARAM ID="nope" ValueFloat="1"/><PARAM id="band2_gain" '
                                              b'ValueFloat="1"/><param ID="band3_gain" ValueFloat="0.25"/>'
                                              b"</zorpreset>"),
        "wrong-root": container(document([("band2_gain", 0.75)]).replace(b"ZorPRESET", b"OtherPRESET")),
        "empty": b"",
    }
    for name, blob in blobs.items():
        (OUT / f"{name}.bin").write_bytes(blob)


if __name__ == "__main__":
    main()
