#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need. Safe to run again:
# packages already present are skipped, and apt is only called when something is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config mold
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  libicu-dev libsqlite3-dev libsodium-dev libzint-dev libfreexl-dev libquazip1-qt6-dev libxlsxwriter-dev zlib1g-dev
  libbenchmark-dev fonts-noto-cjk
  postgresql
  zbar-tools poppler-utils
  ibus-table-wubi rime-data-pinyin-simp
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
