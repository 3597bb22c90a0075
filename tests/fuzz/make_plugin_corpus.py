#!/usr/bin/env python3
"""Writes the seeds of the fuzzers of the shipped entry points: corpus/vst3/ (component states as a VST3
host saves them: the plug-in's state, then the trailer the framework's VST3 client appends) and
corpus/lv2/ (the plug-in's state as an LV2 host stores it). The plug-in's state is the one a host saved
in corpus/vst3/vst3-state-crash.bin, a damaged project: here with its damage undone."""

import struct
from pathlib import Path

CORPUS = Path(__file__).resolve().parent / "corpus"
MARKER = b"JUCEPrivateData"


def private_data(bypassed: bool) -> bytes:
    # A value tree of type MARKER with one property "Bypass" holding a bool, and no children.
    return MARKER + b"\0\x01\x01Bypass\0\x01\x01" + (b"\x02" if bypassed else b"\x03") + b"\0"


def component_state(state: bytes, private: bytes) -> bytes:
    return state + struct.pack("<q", 0) + private + struct.pack("<q", len(private)) + MARKER


def main():
    damaged = (CORPUS / "vst3" / "vst3-state-crash.bin").read_bytes()
    end = damaged.index(b"</ZorPRESET>") + len(b"</ZorPRESET>") + 1
    state = damaged[:end].replace(b"mas\xa7er_active", b"master_active")
    seeds = {
        "vst3": {
            "saved-bypass-on": component_state(state, private_data(True)),
            "saved-bypass-off": component_state(state, private_data(False)),
            "saved-without-private-data": component_state(state, b""),
            "saved-by-an-older-version": state,
        },
        "lv2": {"saved": state, "vst3-state-crash.bin": damaged},
    }
    for folder, blobs in seeds.items():
        (CORPUS / folder).mkdir(parents=True, exist_ok=True)
        for name, blob in blobs.items():
            (CORPUS / folder / name).write_bytes(blob)


if __name__ == "__main__":
    main()
