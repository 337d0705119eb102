#!/bin/sh
# Lists the undefined symbols of static archives and fails on any Qt Widgets symbol.
# A Widgets symbol is one that the Widgets library defines (code or data) and the Qt
# libraries below it (Core, Gui) do not: its classes (QWidget, QApplication,
# QAbstractButton, ...), their typeinfo and vtables, and its free functions. Names the
# libraries share (std::piecewise_construct, linker markers) are not Widgets'.
#
# WidgetSymbolCheck.sh <nm> <libQt6Widgets.so> <lower Qt library>... -- <archive>...
# With --expect-found first, the check succeeds only when a Widgets symbol is found
# (the check of the check).
set -u

expect_found=0
if [ "${1:-}" = "--expect-found" ]; then
    expect_found=1
    shift
fi
nm_tool=$1
widgets=$2
shift 2
lower=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    lower="$lower $1"
    shift
done
[ $# -gt 0 ] && shift # the "--"
if [ $# -eq 0 ]; then
    echo "no archive to check" >&2
    exit 2
fi

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

# Mangled names, without the symbol version ("@@Qt_6"): exact, whatever the demangler.
defined() {
    "$nm_tool" -D --defined-only "$1" | awk '$2 ~ /^[TDBR]$/ { sub(/@.*/, "", $3); print $3 }'
}
defined "$widgets" | sort -u >"$work/widgets" || exit 2
[ -s "$work/widgets" ] || { echo "no symbols read from $widgets" >&2; exit 2; }
: >"$work/lower"
for lib in $lower; do
    defined "$lib" >>"$work/lower" || exit 2
done
sort -u -o "$work/lower" "$work/lower"
comm -23 "$work/widgets" "$work/lower" >"$work/own"

found=0
for archive in "$@"; do
    if [ ! -f "$archive" ]; then
        echo "missing archive: $archive" >&2
        exit 2
    fi
    "$nm_tool" -u "$archive" | awk 'NF >= 2 && $(NF - 1) == "U" { print $NF }' | sort -u >"$work/undefined" || exit 2
    comm -12 "$work/own" "$work/undefined" >"$work/hits"
    if [ -s "$work/hits" ]; then
        found=1
        echo "$archive uses Qt Widgets:"
        # Readable names in the report.
        if command -v c++filt >/dev/null 2>&1; then
            c++filt <"$work/hits" | sed 's/^/    /'
        else
            sed 's/^/    /' "$work/hits"
        fi
    else
        echo "$archive: $(wc -l <"$work/undefined") undefined symbols, none of Qt Widgets"
    fi
done

if [ "$expect_found" -eq 1 ]; then
    [ "$found" -eq 1 ] && exit 0
    echo "no Widgets symbol found where one is used" >&2
    exit 1
fi
exit "$found"
