#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test configuration and runs every test, then the same tests
# in the ThreadSanitizer configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "test.sh: $*" >&2; exit 1; }

scripts/bootstrap.sh || fail "installing the build dependencies failed"
cmake --preset test >/dev/null || fail "configuring the test build failed"
cmake --build --preset test -j "$(nproc)" || fail "building the tests failed"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

# The tests run in a private D-Bus session with an unlocked keyring, so the secret store is real.
dbus-run-session -- scripts/with-keyring.sh ctest --preset test -j "$(nproc)" \
    || fail "some tests failed"

# The threads stay free of data races: a second build, with ThreadSanitizer (its preset names its
# suppressions, for the libraries that are not built for it).
cmake --preset tsan >/dev/null || fail "configuring the ThreadSanitizer build failed"
cmake --build --preset tsan -j "$(nproc)" || fail "building the ThreadSanitizer tests failed"
dbus-run-session -- scripts/with-keyring.sh ctest --preset tsan -j "$(nproc)" \
    || fail "some tests failed under ThreadSanitizer"
