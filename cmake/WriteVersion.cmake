# cmake -DVERSION=... -DOUTPUT_DIR=... -DSOURCE_DIR=... [-DGIT=...] -P WriteVersion.cmake
# Writes Version.h and package-version; each file is replaced only when its text changes, so an
# unchanged version rebuilds nothing.
include(${CMAKE_CURRENT_LIST_DIR}/VantrelVersion.cmake)

set(suffix "")
if(GIT AND EXISTS ${SOURCE_DIR}/.git)
  # Changes to tracked files only: the build's own output (build folders, debian/'s work files)
  # is not a change to the program. safe.directory: the build may run as another user than the
  # one who owns the clone (dpkg-buildpackage under fakeroot, a CI user).
  execute_process(COMMAND ${GIT} --no-optional-locks -c safe.directory=* -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                  RESULT_VARIABLE result OUTPUT_VARIABLE changes ERROR_QUIET)
  if(result EQUAL 0 AND NOT changes STREQUAL "")
    set(suffix "+local")
  endif()
endif()

vantrel_write_version_header(${VERSION} ${OUTPUT_DIR}/Version.h "${suffix}")
vantrel_write_if_changed(${OUTPUT_DIR}/package-version "${VERSION}${suffix}\n")
