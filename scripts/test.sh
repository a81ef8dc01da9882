#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test once. The ThreadSanitizer build and run is scripts/tsan.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "test.sh: $*" >&2; exit 1; }

scripts/bootstrap.sh || fail "installing the build dependencies failed"
cmake --preset test >/dev/null || fail "configuring the test build failed"
cmake --build --preset test -j "$(nproc)" || fail "building the tests failed"

# The tests run in a private D-Bus session with an unlocked keyring of their own (in a temporary directory,
# removed after: the user's keyrings stay as they were), so the secret store is real; the test preset sets
# the offscreen platform and the sanitizers' options.
log=build/test/ctest-last-run.log
if dbus-run-session -- scripts/with-keyring.sh ctest --preset test -j "$(nproc)" 2>&1 | tee "$log"; then
    exit 0
fi
# LeakSanitizer's own tracer now and then crashes at a test program's exit, after every test in it passed
# ("Tracer caught signal 11"): that is no leak report and no test failure, so only then are the failed
# programs run once more. A failed test or a leak found fails at once.
if grep -q 'LeakSanitizer has encountered a fatal error' "$log" && ! grep -qE '^\[  FAILED  \]|ERROR: LeakSanitizer: detected' "$log"; then
    echo "test.sh: LeakSanitizer's tracer crashed at a program's exit; running the failed programs once more"
    dbus-run-session -- scripts/with-keyring.sh ctest --preset test --rerun-failed \
        || fail "some tests failed"
    exit 0
fi
fail "some tests failed"
