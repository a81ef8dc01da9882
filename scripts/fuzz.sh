#!/usr/bin/env bash
# Fuzzes one reader for a while: scripts/fuzz.sh TARGET SECONDS. Installs what is missing (clang and its
# libFuzzer runtime besides the build's own packages), builds the target in the fuzz configuration and runs
# it on the seeds of our writers and the inputs kept in fuzz/corpus/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "fuzz.sh: $*" >&2; exit 1; }

targets() { (cd fuzz/corpus && ls -d -- */) | tr -d / | paste -sd ' '; }

[ $# -eq 2 ] || fail "usage: scripts/fuzz.sh TARGET SECONDS; targets: $(targets)"
target="$1"
seconds="$2"
[[ "$target" =~ ^[a-z_]+$ ]] && [ -d "fuzz/corpus/$target" ] ||
    fail "unknown target '$target'; targets: $(targets)"
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || fail "the time is a number of seconds: '$seconds'"

scripts/bootstrap.sh clang libclang-rt-dev || fail "installing clang and the libFuzzer runtime failed"
cmake --preset fuzz >/dev/null || fail "configuring the fuzz build failed"
cmake --build --preset fuzz -j "$(nproc)" --target "${target}_fuzz" || fail "building ${target}_fuzz failed"

# New inputs go into the build's corpus (seeded by the build); an input that makes the target fail is
# written as crash-* or leak-* into the clone's root, to be kept in fuzz/corpus/TARGET once it is fixed.
exec "build/fuzz/bin/${target}_fuzz" -max_total_time="$seconds" \
    "build/fuzz/corpus/$target" "fuzz/corpus/$target"
