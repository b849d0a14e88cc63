#!/usr/bin/env bash
# Checks how the windows reach each other: no window pointers at file scope, and a window
# includes another window's header only to create and show a window it owns, so the window
# includes form no circle. Prints which window includes which.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

globals=$(git grep -nE '^(extern [A-Za-z_:<>]+ \*|[A-Z][A-Za-z]+(Window|Dialog) \*[a-zA-Z_]+ = )' \
    -- control loader common || true)
if [ -n "$globals" ]; then
    echo "Window pointers at file scope:"
    echo "$globals"
    status=1
fi

# The windows: every class in a ui folder that derives from a Qt window class.
mapfile -t windows < <(git grep -lE 'class [A-Za-z]+ : public Q(Widget|Dialog|MainWindow)' \
    -- 'control/ui/*.h' 'loader/ui/*.h' | xargs -n1 basename | sed 's/\.h$//')
edges=$(for w in "${windows[@]}"; do
    for f in $(git ls-files "control/ui/$w.*" "loader/ui/$w.*"); do
        for other in "${windows[@]}"; do
            [ "$other" = "$w" ] && continue
            grep -q "#include \"$other.h\"" "$f" && echo "$w $other"
        done
    done
done | sort -u)
echo "Window includes window:"
echo "${edges:-  (none)}" | sed 's/^/  /'
if [ -n "$edges" ] && ! echo "$edges" | tsort >/dev/null 2>&1; then
    echo "The window includes form a circle."
    status=1
fi
[ $status -eq 0 ] && echo "Windows: ${#windows[@]}, no window pointers at file scope, no include circle."
exit $status
