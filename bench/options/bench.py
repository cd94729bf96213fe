#!/usr/bin/env python3
"""Times the headless join's options against the plain join, in one run.

    python3 bench/options/bench.py [path/to/folioweld]

Corpora: the HTML pages of Debian's python3.11-doc (apt-get install
python3.11-doc), and 10,000 small generated pages in two folders that link to
each other, share ids and carry a style sheet each. For each, the same list is
joined by `folioweld --join` without options (the reference), with each option
alone, and with all of them together; the plain join and all options run three
times and the fastest run counts. Printed: seconds, peak resident memory, the
output size, and the ratio the target speaks of: all options together cost at
most twice the plain join. CPU time is printed beside the time, since it
suffers less from a busy machine. The numbers gate nothing: the machines are
shared and noisy.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from benchlib import best_of, each_corpus, prepare  # noqa: E402
OPTIONS = ["--rebase-links", "--keep-styles", "--unique-ids", "--toc", "--page-breaks", "--markers"]
TARGET = 2.0


def generated_pages(folder, count=10000):
    paths = []
    for part in ("a", "b"):
        (folder / part / "img").mkdir(parents=True, exist_ok=True)
    for i in range(count):
        part, other = ("a", "b") if i % 2 == 0 else ("b", "a")
        path = folder / part / f"page{i:05d}.html"
        path.write_text(f"<!DOCTYPE html><html><head><title>Page {i}</title><style>body {{ color: #333 }} h2, p > b {{ margin: 0 }}"
                        f" @media print {{ body {{ color: black }} }}</style><link rel=stylesheet href=\"site.css\"></head>"
                        f"<body class=\"p{i % 7}\"><h2 id=\"top\">Page {i}</h2><p id=\"p{i}\">Entry {i} with <b>bold</b> &amp; "
                        f"<a href=\"../{other}/page{(i + 1) % count:05d}.html#top\">the next page</a> and "
                        f"<a href=\"#top\">its top</a>.</p><img src=\"img/{i}.png\" srcset=\"img/{i}.png 1x, img/{i}@2x.png 2x\">"
                        f"<div style=\"background: url(img/bg.png)\"></div></body></html>\n")
        paths.append(path)
    return paths


def measure(name, files, folioweld, scratch):
    size, listing, out = prepare(name, files, scratch)
    result = out / "joined.html"
    print(f"\n{name}: {len(files)} files, {size / 1e6:.1f} MB (output folder apart from the input, so every link is rebased)")

    def join(options, count=1):
        seconds, cpu, memory = best_of(count, [folioweld, "--join", "-o", str(out), "--list", str(listing), *options])
        return seconds, cpu, memory, result.stat().st_size if result.exists() else 0

    plain = join([], 3)
    rows = [("plain join (reference)", *plain)]
    for option in OPTIONS:
        rows.append((option, *join([option])))
    every = join(OPTIONS, 3)
    rows.append(("all options", *every))
    for label, seconds, cpu, memory, output in rows:
        print(f"  {label:24s} {seconds:8.3f} s {seconds / plain[0]:5.2f}x  cpu {cpu:8.3f} s {cpu / plain[1]:5.2f}x"
              f"  peak {memory / 1e6:8.1f} MB  output {output / 1e6:7.1f} MB")
    ratio = every[0] / plain[0]
    verdict = "within" if ratio <= TARGET else "OVER"
    print(f"  all options / plain join = {ratio:.2f}x in time, {every[1] / plain[1]:.2f}x in CPU time"
          f" ({verdict} the target of at most {TARGET:.0f}x)")


if __name__ == "__main__":
    each_corpus(measure, generated_pages)
