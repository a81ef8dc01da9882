#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and those named as arguments (the fuzz
# build's compiler, for one); installs only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config mold
    qt6-base-dev qt6-charts-dev qt6-multimedia-dev qt6-serialport-dev qtkeychain-qt6-dev
    qt6-translations-l10n
    libgl-dev libqt6opengl6-dev zlib1g-dev googletest libgtest-dev libgmock-dev
    espeak-ng
    gnome-keyring dbus dbus-x11 libsecret-tools xvfb xauth
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "bootstrap: missing packages (${missing[*]}) and not root; run as root or install sudo" >&2
        exit 1
    fi
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -q; then
    echo "bootstrap: apt-get update failed" >&2
    exit 1
fi
if ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "bootstrap: apt-get install failed for: ${missing[*]}" >&2
    exit 1
fi
