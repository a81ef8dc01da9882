#!/usr/bin/env bash
# Runs the given command with an unlocked gnome-keyring of its own in the current D-Bus session (a private
# one: `dbus-run-session -- scripts/with-keyring.sh COMMAND...`). The keyring lives in a temporary directory
# of its own, removed afterwards: the user's keyrings and home stay as they were.
set -euo pipefail

bus_call() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        "org.freedesktop.DBus.$1" "string:org.freedesktop.secrets" 2>/dev/null
}

if ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    exec "$@"
fi
# A secret service already on this bus is the user's own: it is neither unlocked with an empty password
# nor stopped afterwards.
if [[ "$(bus_call NameHasOwner || true)" == *"boolean true"* ]]; then
    echo "with-keyring: a secret service already runs on this bus; run under dbus-run-session" >&2
    exit 1
fi

# mktemp -d makes the directory afresh, the user's own and private to them.
keyring_home="$(mktemp -d "${TMPDIR:-/tmp}/vessari-keyring.XXXXXXXX")"
daemon_pid=""
cleanup() {
    if [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null; then
        # Gone before its directory goes, so it writes nothing there afterwards (a hang guard only).
        for _ in $(seq 100); do
            kill -0 "$daemon_pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -rf "$keyring_home"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# gnome-keyring keeps its keyrings under XDG_DATA_HOME and its control socket under XDG_RUNTIME_DIR (or the
# cache directory without one); a control socket named by an outer keyring would hand it that keyring.
mkdir -m 700 "$keyring_home/data" "$keyring_home/runtime" "$keyring_home/cache"
export XDG_DATA_HOME="$keyring_home/data" XDG_RUNTIME_DIR="$keyring_home/runtime" \
    XDG_CACHE_HOME="$keyring_home/cache"
unset GNOME_KEYRING_CONTROL

# An empty password unlocks (and on first use creates) the login keyring, the test's own.
if keyring_env="$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"; then
    eval "$keyring_env"
    export GNOME_KEYRING_CONTROL 2>/dev/null || true
    pid="$(bus_call GetConnectionUnixProcessID || true)"
    daemon_pid="${pid##* }"
    case "$daemon_pid" in
        '' | *[!0-9]*) daemon_pid="" ;;
    esac
else
    echo "with-keyring: gnome-keyring-daemon did not start; secret-store tests will find no service" >&2
fi
"$@"
