#!/bin/sh
# The manual page and "folioweld --help" name the same options: each option of
# --help has an item under OPTIONS in the page, and each option of those items
# is one of --help.
# usage: manpage_test.sh FOLIOWELD MANUAL_PAGE
set -eu
folioweld=$1
page=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# "  -o, --output <FOLDER>  The output folder." gives -o and --output.
"$folioweld" --help | grep -E '^  -' | sed -E 's/  +[^-].*//; s/ <[^>]*>//g' |
    tr ',' '\n' | tr -d ' ' | sort -u >"$scratch/help"

# The line after each .TP of the OPTIONS section names the item's options.
awk '/^\.SH/ { inOptions = ($2 == "OPTIONS") } inOptions && afterTp { print } { afterTp = ($0 == ".TP") }' "$page" |
    sed 's/\\-/-/g' | grep -o -E -- '--?[a-z][a-z-]*' | sort -u >"$scratch/page"

[ -s "$scratch/help" ] || { echo "folioweld --help listed no option"; exit 1; }
if ! diff -u "$scratch/help" "$scratch/page" >"$scratch/diff"; then
    echo "The options of folioweld --help (-) and of $page (+) differ:"
    tail -n +3 "$scratch/diff" | grep -E '^[-+]-'
    exit 1
fi

# The options that only print something stop at once, without a window, even
# where a window could open (QT_QPA_PLATFORM=offscreen).
for option in -h --help --help-all -v --version; do
    if ! QT_QPA_PLATFORM=offscreen timeout 60 "$folioweld" "$option" >/dev/null 2>&1; then
        echo "folioweld $option did not print and stop"
        exit 1
    fi
done
echo "$(wc -l <"$scratch/help") options, the same in --help and in the manual page"
