#!/bin/sh
# The core library's files include nothing from the GUI layers, neither the project's own
# (app/, tools/, widgets/) nor Qt's GUI modules by a path that QtCore's include folders
# would still resolve (<QtWidgets/QWidget>).
# Usage: check_core_includes.sh <file listing the core sources, one per line>
set -eu
list=$1
[ -s "$list" ] || { echo "no core sources listed in $list" >&2; exit 1; }
count=0
bad=0
while IFS= read -r file; do
    [ -n "$file" ] || continue
    count=$((count + 1))
    hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](app/|tools/|widgets/|Qt(Gui|Widgets|Multimedia)/)' "$file" || true)
    # tools/ holds core files too (the records' figures): including one of those is fine.
    hits=$(printf '%s\n' "$hits" | while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        included=$(printf '%s\n' "$hit" | sed -E 's/.*[<"]([^">]*)[">].*/\1/')
        grep -q "/$included\$" "$list" || printf '%s\n' "$hit"
    done)
    if [ -n "$hits" ]; then
        printf '%s\n' "$hits"
        echo "  in $file" >&2
        bad=1
    fi
done <"$list"
[ "$count" -gt 0 ] || { echo "no core sources read" >&2; exit 1; }
[ "$bad" -eq 0 ] || { echo "core files include GUI headers" >&2; exit 1; }
echo "checked $count core files"
