# `cmake --install` into a scratch prefix puts the program, the user guide, the layouts, the
# desktop entry and the icons where a desktop finds them, and nothing of the tests.
set(prefix "${BUILD}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${err}")
endif()
set(missing "")
foreach(f bin/ostrel bin/ostrel-admin share/ostrel/guide/index.html share/ostrel/layouts/jhdzd.json
          share/ostrel/layouts/thdzd.json share/ostrel/layouts/sptm.json
          share/applications/ostrel.desktop share/icons/hicolor/128x128/apps/ostrel.png)
  if(NOT EXISTS "${prefix}/${f}")
    list(APPEND missing "${f}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()
file(GLOB_RECURSE strays "${prefix}/bin/tst_*" "${prefix}/bin/*bench*" "${prefix}/bin/reliability_worker")
if(strays)
  message(FATAL_ERROR "test programs installed: ${strays}")
endif()
file(REMOVE_RECURSE "${prefix}")
