#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test once. The ThreadSanitizer build and run is scripts/tsan.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "test.sh: $*" >&2; exit 1; }

scripts/bootstrap.sh || fail "installing the build dependencies failed"
cmake --preset test >/dev/null || fail "configuring the test build failed"
cmake --build --preset test -j "$(nproc)" || fail "building the tests failed"

# The tests run in a private D-Bus session with an unlocked keyring, so the secret store is real; the test
# preset sets the offscreen platform and the sanitizers' options.
dbus-run-session -- scripts/with-keyring.sh ctest --preset test -j "$(nproc)" \
    || fail "some tests failed"
