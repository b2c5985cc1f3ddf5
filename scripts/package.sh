#!/usr/bin/env bash
# Builds the Debian package (build-release/ostrel_<version>_<arch>.deb) from a release build.
# Install it on any Debian machine with: sudo apt install ./ostrel_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! command -v dpkg-shlibdeps >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev
fi
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
targets=(ostrel)
if grep -q 'ostrel-admin' build-release/build.ninja; then targets+=(ostrel-admin); fi
cmake --build build-release --target "${targets[@]}"
(cd build-release && cpack -G DEB)
ls -1 build-release/*.deb
