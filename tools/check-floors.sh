#!/bin/sh
# Checks that every source file includes only headers of its own floor or of
# the floors below it, and names each file and include that breaks the rule.
#
#   tools/check-floors.sh        exit status 1 when any include points up
#
# The floors, from the ground up (a folder's tests under tests/ stand on the
# same floor as the folder):
#   app/core       Failure, the path helpers
#   platform       the platform interfaces and their fakes     on app/core
#   platform/qt    the Qt implementations                      on platform
#   app/shell      trap, error box, settings, Context          on platform
#   filelist       the file list and its commands              on app/shell
#   join/engine    the HTML engine                             on app/core
#   join           the join run, options, word processor       on filelist, join/engine
#   app/window     the main window                             on join, platform/qt
#   app            main(), the headless command                on app/window
set -eu
cd "$(dirname "$0")/.."

# The floor a path (without tests/) belongs to: its longest floor folder.
floor_of() {
    case "$1" in
    app/core/*) echo app/core ;;
    app/shell/*) echo app/shell ;;
    app/window/*) echo app/window ;;
    app/*) echo app ;;
    platform/qt/*) echo platform/qt ;;
    platform/*) echo platform ;;
    filelist/*) echo filelist ;;
    join/engine/*) echo join/engine ;;
    join/*) echo join ;;
    *) echo none ;;
    esac
}

# The floors a file of the given floor may include, its own among them.
reachable() {
    case "$1" in
    app/core) echo "app/core" ;;
    platform) echo "app/core platform" ;;
    platform/qt) echo "app/core platform platform/qt" ;;
    app/shell) echo "app/core platform app/shell" ;;
    filelist) echo "app/core platform app/shell filelist" ;;
    join/engine) echo "app/core join/engine" ;;
    join) echo "app/core platform app/shell filelist join/engine join" ;;
    app/window) echo "app/core platform platform/qt app/shell filelist join/engine join app/window" ;;
    app) echo "app/core platform platform/qt app/shell filelist join/engine join app/window app" ;;
    esac
}

status=0
for file in $(find app platform filelist join tests -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort); do
    own=$(floor_of "${file#tests/}")
    [ "$own" != none ] || continue
    allowed=$(reachable "$own")
    dir=$(dirname "$file")
    for include in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
        # An include names a file beside the including one, else one from the root.
        if [ -e "$dir/$include" ]; then
            target=$(realpath -m --relative-to=. "$dir/$include")
        else
            target=$include
        fi
        floor=$(floor_of "${target#tests/}")
        [ "$floor" != none ] || continue
        case " $allowed " in
        *" $floor "*) ;;
        *)
            echo "$file: includes \"$include\", of floor $floor, which $own does not stand on" >&2
            status=1
            ;;
        esac
    done
done
[ "$status" -eq 0 ] && echo "floors: every include points down"
exit "$status"
