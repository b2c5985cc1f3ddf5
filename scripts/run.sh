#!/usr/bin/env bash
# Builds the program and starts it on its embedded SQLite database.
# Extra arguments go to the program, e.g.: bash scripts/run.sh --data ~/送货单数据
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/src/app/ostrel "$@"
