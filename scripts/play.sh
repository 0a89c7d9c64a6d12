#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the bundled sample scenario.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" default
# The game reads its scenario by bare file names from the working directory.
cd "$root/scenario"
exec "$root/build/app/qmb1"
