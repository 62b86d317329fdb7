#!/bin/sh
# Starts a test suite that draws. scripts/test runs these suites two at a
# time, each on an X server of its own: KWENDO_TEST_DISPLAYS lists the
# servers' numbers, and the suite takes the first one no other suite holds
# (a lock file per server in KWENDO_TEST_RUNTIME, held until the suite and
# everything it started have ended). It then runs with
# KWENDO_TEST_RUNTIME/<display> as its runtime folder, so programs the tests
# start on different displays at the same time do not take each other for a
# running copy of themselves. Without those variables the suite runs on
# $DISPLAY as it is.
if [ -n "${KWENDO_TEST_DISPLAYS:-}" ] && [ -n "${KWENDO_TEST_RUNTIME:-}" ]; then
  while :; do
    for id in $KWENDO_TEST_DISPLAYS; do
      exec 9>"$KWENDO_TEST_RUNTIME/display-$id.lock"
      if flock -n 9; then
        DISPLAY=":$id"
        export DISPLAY
        if [ -d "$KWENDO_TEST_RUNTIME/$id" ]; then
          XDG_RUNTIME_DIR="$KWENDO_TEST_RUNTIME/$id"
          export XDG_RUNTIME_DIR
        fi
        exec "$@"
      fi
    done
    sleep 0.1
  done
fi
exec "$@"
