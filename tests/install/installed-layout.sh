#!/usr/bin/env bash
# The installed layout: `cmake --install` of the build tree into a temporary
# prefix puts the program, its texts and help pages, its desktop entry, its
# document types and its icon where the desktop finds them. The desktop entry
# validates, and once the MIME database is updated the desktop names the
# program's types for an RVX data file and a waypoint file, by extension and
# by their first bytes, and opens both with the program.
# Usage: installed-layout.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
    echo "installed-layout: $*" >&2
    exit 1
}

# The README's install steps, as it gives them.
cmake --install "$build" --prefix "$prefix" >/dev/null
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"

for f in bin/velmor share/velmor/WDVelRes.strings share/velmor/help/contents.html \
    share/velmor/help/index.html share/velmor/help/using.html share/velmor/help/10001.html \
    share/applications/velmor.desktop share/mime/packages/velmor.xml \
    share/icons/hicolor/16x16/apps/velmor.png share/icons/hicolor/32x32/apps/velmor.png \
    share/icons/hicolor/48x48/apps/velmor.png share/icons/hicolor/256x256/apps/velmor.png; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done

desktop-file-validate "$prefix/share/applications/velmor.desktop" ||
    fail "the desktop entry does not validate"
grep -qx 'Exec=velmor %f' "$prefix/share/applications/velmor.desktop" ||
    fail "the desktop entry does not start the program on a file"

# Samples: a data file of the fixtures, and a waypoint file's header record
# (type 255, 168 bytes of body, file kind 7).
samples=$work/samples
mkdir -p "$samples"
cp "$source/tests/fixtures/data/survey/full-survey.rvx" "$samples/survey.rvx"
cp "$samples/survey.rvx" "$samples/survey-without-extension"
{
    printf '\xff\x00\xaa\x00\x4b\x01\xc0\x81'
    head -c 166 /dev/zero
    printf '\x00\x00'
} >"$samples/points.wpt"
cp "$samples/points.wpt" "$samples/points-without-extension"

# The desktop's own look-up (GLib's, through xdg-mime) over the installed
# database alone, with the system's after it.
export XDG_DATA_HOME=$work/home-data
export XDG_DATA_DIRS=$prefix/share:/usr/share
export XDG_CURRENT_DESKTOP=GNOME
query() {
    xdg-mime query filetype "$1" | sed 's/;.*//'
}
expect() {
    local got
    got=$(query "$samples/$1")
    [ "$got" = "$2" ] || fail "$1 is $got, not $2"
}
expect survey.rvx application/x-velmor-rvx
expect survey-without-extension application/x-velmor-rvx
expect points.wpt application/x-velmor-waypoints
expect points-without-extension application/x-velmor-waypoints

# A file manager opens both types with the program's entry.
for type in application/x-velmor-rvx application/x-velmor-waypoints; do
    handler=$(xdg-mime query default "$type")
    [ "$handler" = velmor.desktop ] || fail "$type opens with '$handler', not velmor.desktop"
done
echo "installed-layout: the installed layout is whole"
