#!/usr/bin/env bash
# Starts an unlocked gnome-keyring in the current D-Bus session, then runs the given command.
set -euo pipefail
if command -v gnome-keyring-daemon >/dev/null 2>&1; then
    # An empty password unlocks (and on first use creates) the login keyring.
    if keyring_env="$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"; then
        eval "$keyring_env"
        export GNOME_KEYRING_CONTROL 2>/dev/null || true
    else
        echo "with-keyring: gnome-keyring-daemon did not start; secret-store tests will find no service" >&2
    fi
fi
exec "$@"
