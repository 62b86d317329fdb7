# cmake -DPAGE=SRC -DOUT=DEST.gz -DMAN=man -DGZIP=gzip -P ManPage.cmake
# Formats the manual page SRC with `man --warnings` (the default warnings of
# groff: bad macros, lines that cannot be broken or adjusted ...), fails when
# it warns, then writes it compressed to DEST.gz (gzip -9n). MAN empty: no check.
if(MAN)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 MANROFFSEQ= LC_ALL=C.UTF-8
            "${MAN}" --warnings -E UTF-8 -l -P cat "${PAGE}"
    OUTPUT_QUIET
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE}: man --warnings reports:\n${warnings}")
  endif()
endif()
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${GZIP}" -9nc "${PAGE}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${PAGE}: gzip failed")
endif()
