# The program's one version is the newest entry of debian/changelog: the packages carry it, and
# the build writes it into Version.h for the About box, both programs' --version and the
# printed listing.

# vantrel_changelog_version(OUT)
# The version of the newest entry of debian/changelog: "vantrel (1.0.0.0) unstable; ...".
function(vantrel_changelog_version out)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../debian/changelog first LIMIT_COUNT 1)
  if(NOT first MATCHES "^vantrel \\(([0-9]+(\\.[0-9]+)*)\\) ")
    message(FATAL_ERROR "debian/changelog: the first line names no version: ${first}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# vantrel_write_version_header(VERSION OUTPUT [SUFFIX])
# Writes Version.h for a version of up to four parts, major.minor.build.revision, as a file
# version has them; a missing part counts as 0. The program shows major, minor and revision: the
# third part, the build, is not shown. SUFFIX ("+local" for a tree with local changes) follows
# every version text.
function(vantrel_write_version_header version output)
  set(VANTREL_VERSION_SUFFIX "${ARGV2}")
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(GET parts 0 VANTREL_VERSION_MAJOR)
  list(GET parts 1 VANTREL_VERSION_MINOR)
  list(GET parts 2 VANTREL_VERSION_BUILD)
  list(GET parts 3 VANTREL_VERSION_REVISION)
  set(VANTREL_VERSION_TEXT "${version}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Version.h.in ${output} @ONLY)
endfunction()

# vantrel_add_version_target(TARGET VERSION DIR)
# A target that writes DIR/Version.h and DIR/package-version (the packages' version) at every
# build, so that an edit made after CMake ran still marks the version. A tree with changes to
# its tracked files gets "+local"; a tree that is not a git work tree (a source package) none.
function(vantrel_add_version_target target version dir)
  find_package(Git QUIET)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -DVERSION=${version} -DOUTPUT_DIR=${dir} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DGIT=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WriteVersion.cmake
    BYPRODUCTS ${dir}/Version.h ${dir}/package-version
    COMMENT "Version ${version}"
    VERBATIM)
  # The first configure writes it too, so that a build of any single target finds the header.
  execute_process(COMMAND ${CMAKE_COMMAND} -DVERSION=${version} -DOUTPUT_DIR=${dir} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                          -DGIT=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WriteVersion.cmake
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# vantrel_install_man_page(PAGE)
# Installs man/PAGE with the version its header names set to the program's shown version.
function(vantrel_install_man_page page)
  file(READ ${CMAKE_SOURCE_DIR}/man/${page} text)
  set(shown "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_TWEAK}")
  string(REGEX REPLACE "\"Vantrel [0-9.]+\"" "\"Vantrel ${shown}\"" text "${text}")
  vantrel_write_if_changed(${CMAKE_BINARY_DIR}/man/${page} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# vantrel_write_if_changed(PATH TEXT)
# Writes TEXT as it stands, only when the file does not hold it already.
function(vantrel_write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} written)
    if(written STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()
