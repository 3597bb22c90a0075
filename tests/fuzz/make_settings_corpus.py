#!/usr/bin/env python3
"""Writes crafted settings files into corpus/settings/ and number texts into corpus/number/: the seed
corpora of the settings and number fuzzers, replayed by the unit tests."""

from pathlib import Path

HERE = Path(__file__).resolve().parent
IDS = ["show_fft", "fill_fft", "rounded", "show_peak", "peak_time", "meters_time", "band_info", "show_guides",
       "win_size", "use_opengl", "btn_chkupd", "btn_support"]
DEFAULTS = [1, 0, 0, 0, 1, 2, 1, 0, 2, 0, 0, 0]


def settings(values, header='<?xml version="1.0" encoding="UTF-8"?>\r\n', parameters="Parameters") -> bytes:
    items = "".join(f'\r\n    <Item ID="{i}" Name="x" Min="0" Max="5" Value="{v}" Txt=""/>' for i, v in zip(IDS, values))
    return f"{header}\r\n<Settings>\r\n  <{parameters}>{items}\r\n  </{parameters}>\r\n</Settings>\r\n".encode()


def settings_files():
    state_hang = (HERE / "corpus" / "state" / "unquoted-attribute-hang.bin").read_bytes()[8:]
    return {
        "defaults.xml": settings(DEFAULTS),
        "unquoted-attribute-hang.xml": state_hang,
        "deep-nesting.xml": b"<Settings>" + b"<a>" * 300000,
        "out-of-range.xml": settings(["99999999999999999999", "-99999999999", "1e99999999999", "nan", "-1", "0x7",
                                      " 3 ", "1.9", "9" * 400, "", "-1", "-1"]),
        "binary-garbage.xml": bytes((i * 7919) % 251 for i in range(4096)),
        "empty.xml": b"",
        "byte-order-mark.xml": b"\xef\xbb\xbf" + settings([0] * 12),
        "other-encoding.xml": settings(DEFAULTS, header='<?xml version="1.0" encoding="ISO-8859-1"?>'),
        "document-type.xml": b"<!DOCTYPE Settings [<!ENTITY a \"&a;&a;\">]>" + settings(["&a;"] * 12),
        "lower-case-parameters.xml": settings(DEFAULTS, parameters="parameters"),
        "text-and-odd-names.xml": b'<Settings><Parameters>text<Item ID="show_fft" base64:="AA==" Value="0"/>'
                                  b'<Item base64:Value="MQ==" ID="fill_fft"/></Parameters></Settings>',
    }


NUMBERS = ["0.5", "-1.25e2", "+3", "  7 dB", ".5", "5.", "1e", "0x10", "inf", "-NaN", "Infinity", "",
           "1e99999999999", "1e-99999999999", "-0", "1.7976931348623157e308", "4.9406564584124654e-324",
           "2147483648", "-2147483649", "9" * 400, "0." + "0" * 300 + "1", "1." + "0" * 398 + "1"]


def main():
    for name, content in settings_files().items():
        (HERE / "corpus" / "settings" / name).write_bytes(content)
    for n, text in enumerate(NUMBERS):
        (HERE / "corpus" / "number" / f"seed-{n:02d}.txt").write_text(text)


if __name__ == "__main__":
    main()
