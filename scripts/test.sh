#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all of them on SQLite,
# then the database tests again on a throw-away PostgreSQL server on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j2

pgdir=$(mktemp -d /tmp/ostrel-pg.XXXXXX)
trap 'bash ../scripts/pg-test-server.sh stop "$pgdir"' EXIT
if eval "$(bash ../scripts/pg-test-server.sh start "$pgdir")"; then
  echo "== database tests on PostgreSQL =="
  ctest --output-on-failure -j2 -L db
else
  echo "PostgreSQL test server did not start" >&2
  cat "$pgdir"/*.log >&2 || true
  exit 1
fi
