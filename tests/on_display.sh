#!/bin/sh
# Starts a test suite that draws. When ctest hands the test an X display (the
# "display" resource of the resource file scripts/test writes), the suite runs
# on that display; otherwise on $DISPLAY as it is.
case "${CTEST_RESOURCE_GROUP_0_DISPLAY:-}" in
  id:*)
    id=${CTEST_RESOURCE_GROUP_0_DISPLAY#id:}
    DISPLAY=":${id%%,*}"
    export DISPLAY ;;
esac
exec "$@"
