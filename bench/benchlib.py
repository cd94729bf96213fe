"""What the join benchmarks share: timing a command, and the corpora."""
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
PYDOC = Path("/usr/share/doc/python3.11/html")


def run(command, environment=None):
    """Seconds, CPU seconds (user and system) and peak resident bytes of one
    command, run with these environment variables added."""
    start = time.perf_counter()
    env = {**os.environ, **environment} if environment else None
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        print(f"  (exit status {os.waitstatus_to_exitcode(status)}: {' '.join(command[:3])} ...)")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024


def best_of(count, command, environment=None):
    """The fastest of count runs: the others waited for the machine's other work."""
    return min((run(command, environment) for _ in range(count)), key=lambda r: r[0])


def prepare(name, files, scratch):
    """The corpus's size, a list file of its paths and an output folder of its own."""
    size = sum(f.stat().st_size for f in files)
    listing = scratch / f"{name}.list"
    listing.write_text("".join(f"{f}\n" for f in files))
    out = scratch / f"{name}-out"
    out.mkdir(exist_ok=True)
    return size, listing, out


def each_corpus(measure, generated_pages):
    """Calls measure(name, files, folioweld, scratch) for python3.11-doc and a generated corpus."""
    folioweld = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "folioweld")
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = Path(scratch_name)
        if PYDOC.is_dir():
            measure("python3.11-doc", sorted(PYDOC.rglob("*.html")), folioweld, scratch)
        else:
            print("python3.11-doc is not installed (apt-get install python3.11-doc): that corpus is left out")
        measure("10,000 small pages", generated_pages(scratch / "small"), folioweld, scratch)
