#!/bin/sh
# The core library's files include nothing from the window side, neither the project's own
# folders (app/, widgets/, platform/) nor Qt's GUI modules by a path that QtCore's include
# folders would still resolve (<QtWidgets/QWidget>). Every core folder must be in the list, so
# a folder left out of the core cannot pass unchecked.
# Usage: check_core_includes.sh <file listing the core sources, one per line>
set -eu
list=$1
[ -s "$list" ] || { echo "no core sources listed in $list" >&2; exit 1; }
for folder in base files drill tools; do
    grep -q "/$folder/[^/]*$" "$list" || { echo "no core files of $folder/ listed" >&2; exit 1; }
done
count=0
bad=0
while IFS= read -r file; do
    [ -n "$file" ] || continue
    count=$((count + 1))
    if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](app/|widgets/|platform/|Qt(Gui|Widgets|Multimedia|Charts|OpenGL)[/>])' "$file"; then
        echo "  in $file" >&2
        bad=1
    fi
done <"$list"
[ "$count" -gt 0 ] || { echo "no core sources read" >&2; exit 1; }
[ "$bad" -eq 0 ] || { echo "core files include window headers" >&2; exit 1; }
echo "checked $count core files"
