#!/usr/bin/env python3
"""Draws the before/after pair of docs/joining-options.md: two small pages in
two folders (each with its own style sheet and a picture, one linking to the
other), joined into a third folder by `folioweld --join` once without options
and once with all of them, each result photographed by headless chromium.

    python3 tools/joining-options-screenshots.py [path/to/folioweld]

Needs Debian's chromium. Writes docs/joining-options-before.png and
docs/joining-options-after.png. Standard library only.
"""
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOCS = ROOT / "docs"
OPTIONS = ["--rebase-links", "--keep-styles", "--unique-ids", "--toc", "--page-breaks", "--markers"]


def png(width, height, colour):
    """A picture with a diagonal band, so a loaded picture is plain to see."""
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            band = (x + y) // 12 % 2 == 0
            row += bytes(colour) if band else bytes(255 - (255 - c) // 3 for c in colour)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")


def write_site(site):
    (site / "intro" / "img").mkdir(parents=True)
    (site / "guide").mkdir(parents=True)
    (site / "intro" / "img" / "logo.png").write_bytes(png(160, 48, (40, 110, 200)))
    (site / "guide" / "banner.png").write_bytes(png(160, 48, (200, 80, 40)))
    (site / "intro" / "index.html").write_text(
        "<!DOCTYPE html><html><head><title>Introduction</title><style>"
        "body { font-family: sans-serif; background: #eef4ff } h1 { color: #1d4f9a } .note { border-left: 4px solid #1d4f9a; padding-left: 8px }"
        "</style></head><body><h1 id=\"start\">Introduction</h1><img src=\"img/logo.png\" alt=\"logo\">"
        "<p class=\"note\">Read the <a href=\"../guide/setup.html#start\">set-up guide</a> first.</p></body></html>\n")
    (site / "guide" / "setup.html").write_text(
        "<!DOCTYPE html><html><head><title>Set-up guide</title><style>"
        "body { font-family: serif; background: #fff3ea } h1 { color: #a0461c; font-style: italic } .note { background: #ffd9c2 }"
        "</style></head><body><h1 id=\"start\">Set-up guide</h1><img src=\"banner.png\" alt=\"banner\">"
        "<p class=\"note\">Back to the <a href=\"../intro/index.html#start\">introduction</a>.</p></body></html>\n")


def shoot(chromium, page, picture, scratch):
    subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--no-first-run", f"--user-data-dir={scratch / 'profile'}", "--hide-scrollbars",
                    "--window-size=640,560", f"--screenshot={picture}", page.as_uri()],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    folioweld = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "folioweld")
    chromium = shutil.which("chromium")
    if not chromium:
        sys.exit("chromium is not installed (apt-get install chromium)")
    DOCS.mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = Path(scratch_name)
        write_site(scratch / "site")
        pages = [str(scratch / "site" / "intro" / "index.html"), str(scratch / "site" / "guide" / "setup.html")]
        for name, options in (("before", []), ("after", OPTIONS)):
            out = scratch / f"out-{name}"
            out.mkdir()
            subprocess.run([folioweld, "--join", "-o", str(out), *options, *pages], check=True, stdout=subprocess.DEVNULL)
            picture = DOCS / f"joining-options-{name}.png"
            shoot(chromium, out / "joined.html", picture, scratch)
            print(f"wrote {picture.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
