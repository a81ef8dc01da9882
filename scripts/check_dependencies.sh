#!/usr/bin/env bash
# Fails when an include points against the dependency direction of the folders, or when a logic folder
# includes a Qt header. Run from anywhere; checks the source tree it lives in.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
report() { echo "$1: $2"; status=1; }

# forbidden prefixes of quoted includes, by the folder a file lives in; set in place (no subshell per file,
# which made the check take seconds)
set_forbidden_for() {
    case "$1" in
        platform/*) forbidden="core/ editor/ monitor/ app/ utilities/ voicelib/ sim/" ;;
        core/*) forbidden="editor/ monitor/ app/ utilities/ voicelib/ sim/" ;;
        editor/*) forbidden="monitor/ app/ utilities/ voicelib/ sim/" ;;
        monitor/*) forbidden="app/ utilities/ voicelib/ sim/" ;;
        utilities/* | voicelib/*) forbidden="editor/ monitor/ app/ sim/" ;;
        sim/*) forbidden="editor/ monitor/ app/ utilities/ voicelib/" ;;
        # The one target whose input is a far end's script plays the simulated expander against the link.
        fuzz/far_end_script.cpp) forbidden="app/" ;;
        fuzz/*) forbidden="app/ sim/" ;;
        *) forbidden="" ;;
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

# Every include of every file in one pass: "file<TAB>"quoted"" or "file<TAB><Angled>".
list_includes() {
    find platform core editor monitor app utilities voicelib sim fuzz -type f \( -name '*.h' -o -name '*.cpp' \) \
        2>/dev/null | sort | xargs -r awk '
        /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ { split($0, q, "\""); print FILENAME "\t\"" q[2] "\"" }
        /^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q/ { sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, ""); print FILENAME "\t" $0 }'
}

declare -A qt_reported
while IFS=$'\t' read -r file inc; do
    if [[ "$inc" == \"* ]]; then
        inc=${inc#\"}
        inc=${inc%\"}
        if [ "$file" != "${forbidden_file:-}" ]; then
            forbidden_file=$file
            set_forbidden_for "$file"
        fi
        for prefix in $forbidden; do
            [[ "$inc" == "$prefix"* ]] && report "$file" "includes \"$inc\" against the dependency direction"
        done
    elif is_logic "$file" && [ -z "${qt_reported[$file]:-}" ]; then
        qt_reported[$file]=1
        report "$file" "a logic folder includes a Qt header (#include $inc)"
    fi
done < <(list_includes)

[ $status -eq 0 ] && echo "dependency directions: ok"
exit $status
