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
# libclang-rt-14-dev). Build and corpus live in build-fuzz/ beside the sources;
# the seeds are the engine's test fixtures (tests/data/engine). A crash, hang
# (over 10 s for one input) or sanitizer report stops the run with its input
# saved as build-fuzz/crash-*, timeout-* or leak-*; reproduce with
#   build-fuzz/<target>_fuzzer build-fuzz/crash-...
set -eu
target=${1:-parser}
seconds=${2:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
engine="$root/join/engine"
mkdir -p "$out/corpus-$target"
cp "$root"/tests/data/engine/*.html "$out/corpus-$target/" 2>/dev/null || true

parser="$engine/tokenizer.cpp $engine/characterreferences.cpp $engine/names.cpp $engine/dom.cpp
    $engine/foreignnames.cpp $engine/selectedcontent.cpp $engine/treebuilder.cpp $engine/serializer.cpp"
case "$target" in
parser | roundtrip)
    sources="$parser"
    ;;
engine)
    sources="$parser $engine/encoding.cpp $engine/decoder.cpp $engine/legacyindex.cpp $engine/legacydecoders.cpp
        $engine/htmlcodepage.cpp $engine/htmldecoding.cpp $engine/htmldocument.cpp $engine/htmlloader.cpp"
    ;;
*)
    echo "unknown target: $target (parser, roundtrip or engine)" >&2
    exit 2
    ;;
esac

# shellcheck disable=SC2086 # the source list is meant to split
clang++ -std=c++20 -g -O1 -fPIC -DQT_NO_KEYWORDS -DQT_NO_CAST_FROM_ASCII -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" $(pkg-config --cflags Qt6Core) \
    "$root/fuzz/${target}_fuzzer.cpp" $sources \
    $(pkg-config --libs Qt6Core) \
    -o "$out/${target}_fuzzer"

cd "$out"
exec ./"${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$root/fuzz/html.dict" "corpus-$target"
