#!/bin/sh
# Builds the Debian package from a build folder, unpacks it into a scratch
# root (dpkg -x) and checks what a user gets: the installed program runs and
# joins from there, every file is where the desktop looks for it, the
# versions agree, lintian finds no error and the AppStream metadata is valid.
# usage: package_test.sh BUILD_FOLDER
set -eu
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian appstreamcli iconv; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (./dev test installs it)"
        exit 77
    fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail()
{
    echo "FAILED: $*"
    exit 1
}

# joined.html is UTF-16LE with a byte-order mark, else Windows-1252.
text_of()
{
    if [ "$(head -c 2 "$1" | od -A n -t x1 | tr -d ' ')" = fffe ]; then
        iconv -f UTF-16 -t UTF-8 "$1"
    else
        iconv -f WINDOWS-1252 -t UTF-8 "$1"
    fi
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    fail "cpack -G DEB"
fi
deb=$(echo "$scratch"/deb/folioweld_*.deb)
[ -f "$deb" ] || fail "no folioweld_*.deb in $(ls "$scratch/deb")"
version=$(dpkg-deb -f "$deb" Version)
echo "built $(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for file in \
    usr/bin/folioweld \
    usr/lib/folioweld/x/o.cjs usr/lib/folioweld/HAND-M.CUR usr/lib/folioweld/drag.ico usr/lib/folioweld/Samples \
    usr/share/applications/folioweld.desktop \
    usr/share/icons/hicolor/16x16/apps/folioweld.png usr/share/icons/hicolor/48x48/apps/folioweld.png \
    usr/share/icons/hicolor/256x256/apps/folioweld.png \
    usr/share/man/man1/folioweld.1.gz \
    usr/share/bash-completion/completions/folioweld \
    usr/share/metainfo/org.folioweld.folioweld.metainfo.xml \
    usr/share/doc/folioweld/copyright usr/share/doc/folioweld/changelog.gz; do
    [ -e "$root/$file" ] || fail "the package has no /$file"
done

# The program, started through its link in bin/, finds the folder it runs
# from and joins the samples installed beside it.
installed=$root/usr/bin/folioweld
[ "$("$installed" --version)" = "folioweld $version" ] || fail "folioweld --version says '$("$installed" --version)', the package is $version"
mkdir "$scratch/out"
"$installed" --join -o "$scratch/out" "$root/usr/lib/folioweld/Samples" >"$scratch/join.log" 2>&1 ||
    { cat "$scratch/join.log"; fail "the headless join of the installed samples"; }
text_of "$scratch/out/joined.html" | grep -q -i "<table" || fail "joined.html lacks the table of the samples"

changelogVersion=$(zcat "$root/usr/share/doc/folioweld/changelog.gz" | sed -n '1s/^folioweld (\([^)]*\)).*/\1/p')
[ "$changelogVersion" = "$version" ] || fail "the changelog's last entry is $changelogVersion, the package $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.folioweld.folioweld.metainfo.xml" ||
    fail "the AppStream metadata has no release $version"

appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# lintian's warnings are printed for the reader; only errors fail.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
echo "lintian: no error"
