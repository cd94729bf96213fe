#!/usr/bin/env python3
"""Times the headless join against its references, in one run.

    python3 bench/join/bench.py [path/to/folioweld]

Corpora: the HTML pages of Debian's python3.11-doc (apt-get install
python3.11-doc), and 10,000 small generated pages. For each, the same files are
read by `cat` (the I/O floor), parsed by our own parser alone
(build/bench/join/pageparse_bench: each page parsed once, pages already in
memory, one thread), and joined by `folioweld --join` with one worker thread
and with the default (FOLIOWELD_JOIN_WORKERS). Printed: seconds, MB/s of
input, peak resident memory, the output size, and the ratios the targets
speak of: the join of python3.11-doc within 1.2 times the parse alone, the
10,000 small pages within 3 times `cat`, peak memory within 1.5 x output +
50 MB, and the speed-up from one worker thread to the default. Then the
window's liveness: build/bench/window/windowstall_bench joins python3.11-doc in
the real window, offscreen, and prints the longest gap between the ticks of a
5 ms timer (target: at most 50 ms).

No other program that joins HTML files is run here: the references are `cat`
and our parser. The numbers gate nothing: the machines are shared and noisy;
each timed command runs three times and the fastest run counts. The CPU
time is printed beside each time: on a busy machine the join's threads wait
for a core, and its wall time says more about the machine than about it.
"""
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from benchlib import best_of, each_corpus, prepare  # noqa: E402

RUNS = 3
WORKERS = "FOLIOWELD_JOIN_WORKERS"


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


def helper(folioweld, folder, name):
    """A benchmark program built beside folioweld, or None."""
    path = Path(folioweld).resolve().parent / "bench" / folder / name
    return path if path.exists() else None


def parse_only(folioweld, listing):
    program = helper(folioweld, "join", "pageparse_bench")
    if program is None:
        return None
    completed = subprocess.run([str(program), str(listing)], capture_output=True, text=True)
    return float(completed.stdout) if completed.returncode == 0 else None


def window_stall(folioweld, listing):
    program = helper(folioweld, "window", "windowstall_bench")
    if program is None:
        print("  windowstall_bench is not built: the window is not measured")
        return
    completed = subprocess.run([str(program), str(listing)], capture_output=True, text=True, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    for line in completed.stdout.splitlines():
        print(f"  {line}")


def measure(name, files, folioweld, scratch):
    size, listing, out = prepare(name, files, scratch)
    result = out / "joined.html"
    print(f"\n{name}: {len(files)} files, {size / 1e6:.1f} MB; best of {RUNS} runs")

    def join(workers=None):
        seconds, cpu, memory = best_of(RUNS, [folioweld, "--join", "-o", str(out), "--list", str(listing)],
                                       {WORKERS: str(workers)} if workers else None)
        return seconds, cpu, memory, result.stat().st_size if result.exists() else 0

    cat_s, cat_cpu, cat_mem = best_of(RUNS, ["cat", *map(str, files)])
    parse_s = parse_only(folioweld, listing)
    one_s, one_cpu, one_mem, _ = join(1)
    join_s, join_cpu, join_mem, output = join()
    rows = [("cat", cat_s, cat_cpu, cat_mem), (f"join, 1 worker", one_s, one_cpu, one_mem), ("join, default", join_s, join_cpu, join_mem)]
    for label, seconds, cpu, memory in rows:
        print(f"  {label:16s} {seconds:8.3f} s  cpu {cpu:7.3f} s  {size / 1e6 / seconds:8.1f} MB/s  peak {memory / 1e6:8.1f} MB")
    if parse_s is not None:
        print(f"  {'parse only':16s} {parse_s:8.3f} s  (our parser, pages in memory, one thread)")
        print(f"  join / parse only = {join_s / parse_s:.2f}x (target for python3.11-doc: at most 1.2x); "
              f"in CPU time {join_cpu / parse_s:.2f}x, which two free cores would halve")
    else:
        print("  pageparse_bench is not built: no parse-only reference")
    print(f"  join / cat = {join_s / cat_s:.1f}x (target for the 10,000 small pages: at most 3x); in CPU time {join_cpu / cat_cpu:.1f}x")
    print(f"  speed-up from 1 worker to the default: {one_s / join_s:.2f}x")
    bound = 1.5 * output + 50e6
    print(f"  output {output / 1e6:.1f} MB; peak memory {join_mem / 1e6:.1f} MB against 1.5 x output + 50 MB = {bound / 1e6:.1f} MB "
          f"(ratio {join_mem / bound:.2f})")
    if name == "python3.11-doc":
        window_stall(folioweld, listing)


if __name__ == "__main__":
    each_corpus(measure, generated_pages)
