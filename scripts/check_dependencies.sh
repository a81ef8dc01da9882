#!/usr/bin/env bash
# Fails when an include points against the dependency direction of the folders, or when a logic folder
# includes a Qt header. Run from anywhere; checks the source tree it lives in.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
report() { echo "$1: $2"; status=1; }

# quoted includes of one file, one per line
includes() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }

# forbidden prefixes of quoted includes, by the folder a file lives in
forbidden_for() {
    case "$1" in
        platform/*) echo "core/ editor/ monitor/ app/ utilities/ voicelib/ sim/" ;;
        core/*) echo "editor/ monitor/ app/ utilities/ voicelib/ sim/" ;;
        editor/*) echo "monitor/ app/ utilities/ voicelib/ sim/" ;;
        monitor/*) echo "app/ utilities/ voicelib/ sim/" ;;
        utilities/* | voicelib/*) echo "editor/ monitor/ app/ sim/" ;;
        sim/*) echo "editor/ monitor/ app/ utilities/ voicelib/" ;;
        *) echo "" ;;
    esac
}

# A logic file is one outside the widget folders and the programs' entry points.
is_logic() {
    case "$1" in
        app/* | */ui/* | platform/qt/*) return 1 ;;
        utilities/*/main.cpp | voicelib/main.cpp) return 1 ;;
        *) return 0 ;;
    esac
}

while IFS= read -r file; do
    for prefix in $(forbidden_for "$file"); do
        while IFS= read -r inc; do
            [[ "$inc" == "$prefix"* ]] && report "$file" "includes \"$inc\" against the dependency direction"
        done < <(includes "$file")
    done
    if is_logic "$file"; then
        qt=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" | head -n 1)
        [ -n "$qt" ] && report "$file" "a logic folder includes a Qt header (${qt#*:})"
    fi
done < <(find platform core editor monitor app utilities voicelib sim -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

[ $status -eq 0 ] && echo "dependency directions: ok"
exit $status
