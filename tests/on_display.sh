#!/bin/sh
# Starts a test suite that draws. When ctest hands the test an X display (the
# "display" resource of the resource file scripts/test writes), the suite runs
# on that display, with KWENDO_TEST_RUNTIME/<display> as its runtime folder:
# programs the tests start on different displays at the same time then do not
# take each other for a running copy of themselves. Otherwise the suite runs
# on $DISPLAY as it is.
case "${CTEST_RESOURCE_GROUP_0_DISPLAY:-}" in
  id:*)
    id=${CTEST_RESOURCE_GROUP_0_DISPLAY#id:}
    id=${id%%,*}
    DISPLAY=":$id"
    export DISPLAY
    if [ -n "${KWENDO_TEST_RUNTIME:-}" ] && [ -d "$KWENDO_TEST_RUNTIME/$id" ]; then
      XDG_RUNTIME_DIR="$KWENDO_TEST_RUNTIME/$id"
      export XDG_RUNTIME_DIR
    fi ;;
esac
exec "$@"
