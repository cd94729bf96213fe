#!/bin/sh
# Builds one of the engine's libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time.
#
#   fuzz/run_fuzz.sh [target] [seconds]     default: parser 300
#
# Targets:
#   parser     bytes -> our tokenizer and tree builder -> our serializer
#   roundtrip  body markup parsed again as a body fragment is stable
#   engine     the loader's whole path (decode, parse, append, serialize)
#
# Needs clang and its sanitizer and libFuzzer runtimes (Debian: clang,
# libclang-rt-14-dev). The CMake build (FOLIOWELD_FUZZ) and the corpus live
# in build-fuzz/ beside the sources; the seeds are the engine's test fixtures
# (tests/data/engine). A crash, hang
# (over 10 s for one input) or sanitizer report stops the run with its input
# saved as build-fuzz/crash-*, timeout-* or leak-*; reproduce with
#   build-fuzz/<target>_fuzzer build-fuzz/crash-...
set -eu
target=${1:-parser}
seconds=${2:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
case "$target" in
parser | roundtrip | engine) ;;
*)
    echo "unknown target: $target (parser, roundtrip or engine)" >&2
    exit 2
    ;;
esac
mkdir -p "$out/corpus-$target"
cp "$root"/tests/data/engine/*.html "$out/corpus-$target/" 2>/dev/null || true

# The engine library and the target, from the same source lists as the program.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DFOLIOWELD_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$out" -j2 --target "${target}_fuzzer"

cd "$out"
exec ./"${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$root/fuzz/html.dict" "corpus-$target"
