# The carried-patch step of the configure, on a stand-in module (cmake -P):
# a patch that applies changes the copy and never the original; one that no longer applies stops
# with a message naming it and leaves no copy behind.
set(fixtures "${SOURCE_DIR}/tests/fixtures/juce-patches")
set(script "${SOURCE_DIR}/third_party/PatchedJuce.cmake")
set(header "juce_example/juce_example.h")

function(copy_and_patch dest patches result_var output_var)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${fixtures}/modules" "-DDEST=${dest}" "-DPATCHES=${patches}" -P "${script}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} "${result}" PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

set(applied "${WORK_DIR}/applied")
copy_and_patch("${applied}" "${fixtures}/applies.patch" result output)
file(READ "${applied}/${header}" patched)
file(READ "${fixtures}/modules/${header}" original)
if(NOT result EQUAL 0 OR NOT patched MATCHES "exampleValue = 2;" OR NOT original MATCHES "exampleValue = 1;")
    message(FATAL_ERROR "An applying patch should change the copy only:\n${output}")
endif()

set(refused "${WORK_DIR}/refused")
copy_and_patch("${refused}" "${fixtures}/applies.patch;${fixtures}/stale.patch" result output)
if(result EQUAL 0 OR NOT output MATCHES "carried JUCE patch stale.patch no longer applies" OR EXISTS "${refused}")
    message(FATAL_ERROR "A stale patch should stop the configure, name the patch and leave no copy:\n${output}")
endif()
