#!/usr/bin/env bash
# Installs what is missing, builds the release and starts one of the programs (Talvoro by default).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "run.sh: $*" >&2; exit 1; }

program="${1:-talvoro}"
case "${program,,}" in
    talvoro) exe=Talvoro ;;
    wavrek) exe=Wavrek ;;
    mirrant) exe=Mirrant ;;
    calvinerlib) exe=CalvineRLib ;;
    *) fail "unknown program '$program' (talvoro, wavrek, mirrant or calvinerlib)" ;;
esac
shift || true

scripts/bootstrap.sh || fail "installing the build dependencies failed"
# A warning stops the tests' builds, not a user: a newer compiler's new warning must not keep the program
# from starting (it is still printed).
cmake --preset release -DVESSARI_WERROR=OFF >/dev/null || fail "configuring the release build failed"
cmake --build --preset release -j "$(nproc)" || fail "building the release failed"

binary="build/release/bin/$exe"
[ -x "$binary" ] || fail "$exe is not built yet"
exec "$binary" "$@"
