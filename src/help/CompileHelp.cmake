# Runs chmcmd on a help project (cmake -P). Arguments: CHMCMD, PROJECT (.hhp), WORK_DIR,
# COMPILED_NAME (the "Compiled file" of the project), OUTPUT (final path of the archive).
foreach(_arg CHMCMD PROJECT WORK_DIR COMPILED_NAME OUTPUT)
  if(NOT DEFINED ${_arg})
    message(FATAL_ERROR "CompileHelp.cmake: ${_arg} is not set")
  endif()
endforeach()

# No stale archive may survive a failed compile.
file(REMOVE ${OUTPUT})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# chmcmd writes the compiled file relative to its working folder.
execute_process(
  COMMAND ${CHMCMD} ${PROJECT}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE _result
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _out)

set(_compiled ${WORK_DIR}/${COMPILED_NAME})
if(NOT _result EQUAL 0 OR _out MATCHES "Warning: File .* does not exist" OR NOT EXISTS ${_compiled})
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR "chmcmd failed on ${PROJECT} (exit ${_result}):\n${_out}")
endif()

get_filename_component(_outdir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${_outdir})
file(RENAME ${_compiled} ${OUTPUT})
file(REMOVE_RECURSE ${WORK_DIR})
