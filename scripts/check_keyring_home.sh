#!/usr/bin/env bash
# Fails when the test commands' keyring wrapper (scripts/with-keyring.sh) leaves anything behind: run with a
# fresh home and a fresh temporary directory, it stores and reads back a secret, and both are empty after.
# Exits 77 (a skip) where there is no keyring to run.
set -uo pipefail
cd "$(dirname "$0")/.."

for tool in gnome-keyring-daemon dbus-run-session dbus-send secret-tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "check_keyring_home: $tool is not installed; nothing to check"
        exit 77
    fi
done

# mktemp -d makes each directory afresh, the user's own and private to them.
work="$(mktemp -d)" || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/tmp"

# A user's session as a desktop login gives it, minus the keyring: a home and nothing else of theirs. The
# keyring variables of a run around this one (the test command's own) are not this run's.
status=0
secret="$(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR \
    -u GNOME_KEYRING_CONTROL -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" TMPDIR="$work/tmp" \
    dbus-run-session -- scripts/with-keyring.sh \
    sh -c 'printf probe | secret-tool store --label=probe vessari-check probe && secret-tool lookup vessari-check probe' \
    2>"$work/errors")"
if [ "$secret" != "probe" ]; then
    echo "check_keyring_home: the wrapper's keyring did not keep a secret (read back \"$secret\")"
    grep -v 'fd limit' "$work/errors"
    status=1
fi
for dir in home tmp; do
    left="$(cd "$work/$dir" && find . -mindepth 1)"
    if [ -n "$left" ]; then
        echo "check_keyring_home: the keyring wrapper left this behind in the $dir directory:"
        echo "$left"
        status=1
    fi
done
exit $status
