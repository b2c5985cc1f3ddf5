#!/usr/bin/env bash
# Installs what is missing, then configures and builds into ./build.
# OSTREL_DEPS_CHECKED=1 skips the install step (scripts/test.sh times it on its own).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${OSTREL_DEPS_CHECKED:-}" != 1 ]; then
  bash scripts/install-deps.sh
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
ninja -C build
