# Builds the help rule on a copy of help/ with one page removed: the build must fail and leave
# no archive behind. A second build of the intact copy must succeed, so the failure is the page's.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/project)
file(COPY ${SOURCE_ROOT}/help DESTINATION ${SCRATCH}/project)
file(WRITE ${SCRATCH}/project/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(HelpRuleCheck NONE)
include(${SOURCE_ROOT}/src/help/HelpFile.cmake)
vantrel_add_help_file(help_file
  SOURCE_DIR \${CMAKE_SOURCE_DIR}/help
  PROJECT vantrel.hhp
  OUTPUT \${CMAKE_BINARY_DIR}/bin/vantrel.chm)
")

function(build_copy build expect_success)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SCRATCH}/project -B ${SCRATCH}/${build}
                  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configure failed: ${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH}/${build}
                  RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_success AND NOT built EQUAL 0)
    message(FATAL_ERROR "the intact copy did not build:\n${out}")
  endif()
  if(NOT expect_success AND built EQUAL 0)
    message(FATAL_ERROR "the build succeeded with a page missing:\n${out}")
  endif()
endfunction()

build_copy(build TRUE)
if(NOT EXISTS ${SCRATCH}/build/bin/vantrel.chm)
  message(FATAL_ERROR "the intact copy built no archive")
endif()

# The same build after the page went away: the old archive must not survive.
file(REMOVE "${SCRATCH}/project/help/Timer.htm")
build_copy(build FALSE)
# A fresh build of the broken copy, as a new clone would do it.
build_copy(fresh FALSE)
foreach(dir build fresh)
  if(EXISTS ${SCRATCH}/${dir}/bin/vantrel.chm)
    message(FATAL_ERROR "a failed compile left ${dir}/bin/vantrel.chm behind")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
