#!/usr/bin/env python3
"""Times the headless join against its references, in one run.

    python3 bench/join/bench.py [path/to/folioweld]

Corpora: the HTML pages of Debian's python3.11-doc (apt-get install
python3.11-doc), and 10,000 small generated pages. For each, the same files are
joined by `folioweld --join`, read by `cat` (the I/O floor) and, when it is
installed, joined by `pandoc`. Printed: seconds, MB/s of input, peak resident
memory, the output size, and the ratios the targets speak of: Folioweld within
3 x output + 50 MB of memory, and at least 100 times faster than pandoc. The
engine-only pipeline on the same corpus is measured by bench/engine; compare
its MB/s with the join's here (target: the join costs at most 1.5 times it).
The numbers gate nothing: the machines are shared and noisy.
"""
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from benchlib import each_corpus, run, prepare  # noqa: E402


def generated_pages(folder, count=10000):
    folder.mkdir(parents=True, exist_ok=True)
    paths = []
    for i in range(count):
        path = folder / f"page{i:05d}.html"
        path.write_text(f"<!DOCTYPE html><html><head><title>Page {i}</title><style>p{{margin:0}}</style></head>"
                        f"<body><h2 id=\"p{i}\">Page {i}</h2><p>Entry {i} with <b>bold</b> &amp; "
                        f"<a href=\"page{(i + 1) % count:05d}.html\">a link</a>.</p><img src=\"img/{i}.png\"></body></html>\n")
        paths.append(path)
    return paths


def measure(name, files, folioweld, scratch):
    size, listing, out = prepare(name, files, scratch)
    print(f"\n{name}: {len(files)} files, {size / 1e6:.1f} MB")

    cat_s, _, cat_mem = run(["cat", *map(str, files)])
    join_s, _, join_mem = run([folioweld, "--join", "-o", str(out), "--list", str(listing)])
    result = (out / "joined.html").stat().st_size if (out / "joined.html").exists() else 0
    rows = [("cat", cat_s, cat_mem), ("folioweld --join", join_s, join_mem)]
    if shutil.which("pandoc"):
        pandoc_s, _, pandoc_mem = run(["pandoc", "-f", "html", "-t", "html", "-o", str(scratch / f"{name}-pandoc.html"), *map(str, files)])
        rows.append(("pandoc", pandoc_s, pandoc_mem))
    for label, seconds, memory in rows:
        print(f"  {label:18s} {seconds:8.3f} s  {size / 1e6 / seconds:9.1f} MB/s  peak {memory / 1e6:8.1f} MB")
    print(f"  output {result / 1e6:.1f} MB; join / cat = {join_s / cat_s:.1f}x; "
          f"peak memory {join_mem / 1e6:.1f} MB against a bound of {(3 * result + 50e6) / 1e6:.1f} MB")
    if len(rows) == 3:
        print(f"  pandoc / folioweld = {rows[2][1] / join_s:.0f}x (target: at least 100x)")
    else:
        print("  pandoc is not installed: no peer measured")


if __name__ == "__main__":
    each_corpus(measure, generated_pages)
