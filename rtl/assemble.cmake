# Assembles one source of the run-time library with its target's GNU
# assembler, looked up when the build runs, so that an assembler installed
# after the configure step is found; a missing one stops the build with the
# package that brings it.
#
#   cmake -DAS=<program> [-DASFLAGS=<options>] -DPACKAGE=<package> -DSOURCE=<file> -DOBJECT=<file>
#         -P assemble.cmake
#
# ASFLAGS: options in front of the source (--32 for the host assembler
# that writes i386 objects).
find_program(qxc_as ${AS})
if(NOT qxc_as)
  message(FATAL_ERROR "${AS} not found: install the package ${PACKAGE} to build the run-time library")
endif()
# The files of a processor include the pieces they share from their folder.
get_filename_component(source_dir ${SOURCE} DIRECTORY)
execute_process(COMMAND ${qxc_as} ${ASFLAGS} -I${source_dir} -o ${OBJECT} ${SOURCE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${AS} could not assemble ${SOURCE}")
endif()
