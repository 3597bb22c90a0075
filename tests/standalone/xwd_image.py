"""Reads X window dumps (xwd, ZPixmap, 24 or 32 bits per pixel) and writes them as PNG files.
Used by the stand-alone app tests to look at what the app shows on the test display."""

import struct
import subprocess
import zlib


class XwdImage:
    def __init__(self, data: bytes):
        fields = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, self.bytes_per_line = fields[7], fields[11], fields[12]
        colormap_entries = fields[19]
        if fields[2] != 2 or bits_per_pixel not in (24, 32):
            raise ValueError("unsupported window dump")
        self.bytes_per_pixel = bits_per_pixel // 8
        self.little_endian = byte_order == 0
        self.pixels = data[header_size + 12 * colormap_entries:]

    @staticmethod
    def of_window(window_id: str) -> "XwdImage":
        return XwdImage(subprocess.run(["xwd", "-id", window_id, "-silent"], check=True,
                                       capture_output=True).stdout)

    def rgb(self, x: int, y: int):
        offset = y * self.bytes_per_line + x * self.bytes_per_pixel
        b0, b1, b2 = self.pixels[offset], self.pixels[offset + 1], self.pixels[offset + 2]
        return (b2, b1, b0) if self.little_endian else (b0, b1, b2)

    def save_png(self, path: str, region=None):
        """Writes the window, or the region (x, y, width, height) of it, as a PNG file."""
        left, top, width, height = region or (0, 0, self.width, self.height)
        rows = b"".join(b"\0" + bytes(c for x in range(left, left + width) for c in self.rgb(x, y))
                        for y in range(top, top + height))

        def chunk(kind: bytes, body: bytes) -> bytes:
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            out.write(chunk(b"IEND", b""))
