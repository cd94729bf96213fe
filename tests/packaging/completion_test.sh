#!/bin/bash
# Tab completion of folioweld under bash-completion: options after a dash,
# folders only after -o, files and folders for --list and for the items.
# usage: completion_test.sh FOLIOWELD COMPLETION_SCRIPT
set -u
folioweld=$1
completion=$2
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
    echo "SKIPPED: bash-completion is not installed (./dev test installs it)"
    exit 77
fi
. "$framework"
. "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/a folder" "$scratch/book"
touch "$scratch/page.htm" "$scratch/list.txt"
cd "$scratch"

# The sorted replies to completing the last of the words, joined by "|".
complete_words()
{
    COMP_WORDS=("$folioweld" "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _folioweld "$folioweld" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -s -d '|'
}

failures=0
expect()
{
    local wanted=$1
    shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$wanted" ]; then
        echo "folioweld $*<TAB>: expected '$wanted', got '$got'"
        failures=$((failures + 1))
    fi
}

expect '--page-breaks|--print-list' --p
expect '--help|--help-all' --join --he
expect 'a folder|book' --join -o ''
expect 'book' --join --output b
expect 'a folder|book|list.txt|page.htm' --join -o out --list ''
expect 'a folder|book|list.txt|page.htm' --join -o out ''
expect 'page.htm' --join -o out --toc p
expect '' --version ''

options=$(complete_words --)
for option in $("$folioweld" --help | grep -o -E -- '--[a-z][a-z-]*' | sort -u); do
    case "|$options|" in
    *"|$option|"*) ;;
    *)
        echo "folioweld --<TAB> does not offer $option"
        failures=$((failures + 1))
        ;;
    esac
done

echo "$failures failures"
[ "$failures" -eq 0 ]
