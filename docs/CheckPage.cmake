# Runs PROGRAM and fails unless its output is the file PAGE, byte for byte.
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE made RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
file(READ ${PAGE} kept)
if(NOT made STREQUAL kept)
    message(FATAL_ERROR "${PAGE} is not up to date with the typing rules; "
                        "make it anew: ${PROGRAM} > ${PAGE}")
endif()
