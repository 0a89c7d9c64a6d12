#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; ctest prints the totals at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" default
cd "$root"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --preset default --parallel "$(nproc)"
