#!/usr/bin/env bash
# Installs what is missing, builds the tests with ThreadSanitizer and runs them: the threads stay free of
# data races. The preset names the suppressions (scripts/tsan.supp) for the libraries not built for it;
# the build's own canary test fails should they ever hide a race of our code. Then it builds everything
# once more optimised, tests and benchmarks included, without running it: some warnings show only with
# optimisation, and the presets make every warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "tsan.sh: $*" >&2; exit 1; }

scripts/bootstrap.sh || fail "installing the build dependencies failed"
cmake --preset tsan >/dev/null || fail "configuring the ThreadSanitizer build failed"
cmake --build --preset tsan -j "$(nproc)" || fail "building the ThreadSanitizer tests failed"
dbus-run-session -- scripts/with-keyring.sh ctest --preset tsan -j "$(nproc)" \
    || fail "some tests failed under ThreadSanitizer"
cmake --preset release-tests >/dev/null || fail "configuring the optimised build of the tests failed"
cmake --build --preset release-tests -j "$(nproc)" \
    || fail "the optimised build of the tests and benchmarks failed (a warning that only optimisation shows?)"
