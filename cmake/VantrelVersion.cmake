# vantrel_write_version_header(VERSION OUTPUT)
# Writes Version.h for a version of up to four parts, major.minor.build.revision, as a file
# version has them; a missing part counts as 0. The program shows major, minor and revision: the
# third part, the build, is not shown.
function(vantrel_write_version_header version output)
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
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Version.h.in ${output} @ONLY)
endfunction()
