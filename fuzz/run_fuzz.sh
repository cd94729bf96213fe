#!/bin/sh
# Builds the engine's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time.
#
#   fuzz/run_fuzz.sh [seconds]     default 300
#
# Build and corpus live in build-fuzz/ beside the sources; the seeds are the
# engine's test fixtures (tests/data/engine). A crash, hang (over 10 s for one
# input) or sanitizer report stops the run with its input saved as
# build-fuzz/crash-*, timeout-* or leak-*; reproduce with
#   build-fuzz/engine_fuzzer build-fuzz/crash-...
set -eu
seconds=${1:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
mkdir -p "$out/corpus"
cp "$root"/tests/data/engine/*.html "$out/corpus/" 2>/dev/null || true

clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" $(pkg-config --cflags Qt6Core) \
    "$root/fuzz/engine_fuzzer.cpp" \
    "$root/join/engine/htmlcodepage.cpp" "$root/join/engine/htmldecoding.cpp" "$root/join/engine/htmldocument.cpp" \
    "$root/join/engine/htmlserializer.cpp" "$root/join/engine/htmlloader.cpp" \
    $(pkg-config --libs Qt6Core) -lmodest -lm \
    -o "$out/engine_fuzzer"

cd "$out"
exec ./engine_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$root/fuzz/html.dict" corpus
