# vantrel_add_help_file(<target> SOURCE_DIR dir PROJECT file.hhp OUTPUT path/name.chm)
# Compiles a help project with chmcmd as part of the normal build. chmcmd leaves a partial
# archive behind when a page is missing, so it writes into a work folder and the archive is
# moved to OUTPUT only after a clean compile: a failed compile fails the build and leaves no
# OUTPUT. The rule depends on every file in SOURCE_DIR.
find_program(VANTREL_CHMCMD NAMES chmcmd chmcmd-3.2.2 REQUIRED)
set(VANTREL_HELP_COMPILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CompileHelp.cmake)

function(vantrel_add_help_file target)
  cmake_parse_arguments(H "" "SOURCE_DIR;PROJECT;OUTPUT" "" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${H_SOURCE_DIR}/*)
  get_filename_component(_name ${H_OUTPUT} NAME)
  set(_work ${CMAKE_CURRENT_BINARY_DIR}/${target}-work)
  add_custom_command(
    OUTPUT ${H_OUTPUT}
    COMMAND ${CMAKE_COMMAND}
      -DCHMCMD=${VANTREL_CHMCMD}
      -DPROJECT=${H_SOURCE_DIR}/${H_PROJECT}
      -DWORK_DIR=${_work}
      -DCOMPILED_NAME=${_name}
      -DOUTPUT=${H_OUTPUT}
      -P ${VANTREL_HELP_COMPILE_SCRIPT}
    # The folder itself too: its time changes when a page is removed.
    DEPENDS ${H_SOURCE_DIR} ${_sources} ${VANTREL_HELP_COMPILE_SCRIPT}
    COMMENT "Compiling help ${_name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${H_OUTPUT})
endfunction()
