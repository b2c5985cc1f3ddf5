#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all of them on SQLite,
# then the database tests again on a throw-away PostgreSQL server on loopback.
# Ends with the time each phase took, also when one of them failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

phases=()
declare -A took=() outcome=()
pgdir=""

# Runs one phase and notes its time and result; the script's status is the
# first failure's.
status=0
phase() {
  local name=$1; shift
  phases+=("$name")
  local start=$SECONDS rc=0
  "$@" || rc=$?
  took[$name]=$((SECONDS - start))
  if [ $rc -eq 0 ]; then outcome[$name]="ok"; else outcome[$name]="failed ($rc)"; fi
  if [ $rc -ne 0 ] && [ $status -eq 0 ]; then status=$rc; fi
  return $rc
}

finish() {
  if [ -n "$pgdir" ]; then bash "$root/scripts/pg-test-server.sh" stop "$pgdir" || true; fi
  echo
  echo "== time of each phase =="
  local name s total=0
  for name in install build "SQLite tests" "PostgreSQL tests"; do
    if [ -n "${took[$name]+set}" ]; then
      s=${took[$name]}
      printf '%-18s %4dm%02ds  %s\n' "$name" $((s / 60)) $((s % 60)) "${outcome[$name]}"
      total=$((total + s))
    else
      printf '%-18s %9s  not run\n' "$name" "-"
    fi
  done
  printf '%-18s %4dm%02ds\n' "total" $((total / 60)) $((total % 60))
}
trap finish EXIT

pg_tests() {
  pgdir=$(mktemp -d /tmp/ostrel-pg.XXXXXX)
  local env
  if ! env=$(bash scripts/pg-test-server.sh start "$pgdir"); then
    eval "$env" || true
    echo "PostgreSQL test server did not start" >&2
    cat "$pgdir"/*.log >&2 || true
    return 1
  fi
  eval "$env"
  echo "== database tests on PostgreSQL =="
  (cd build && ctest --output-on-failure -j2 -L db)
}

phase install bash scripts/install-deps.sh || exit
phase build env OSTREL_DEPS_CHECKED=1 bash scripts/build.sh || exit

export QT_QPA_PLATFORM=offscreen
# The PostgreSQL run goes ahead when a SQLite test failed: both results are wanted.
phase "SQLite tests" bash -c 'cd build && ctest --output-on-failure -j2'
phase "PostgreSQL tests" pg_tests
exit $status
