# The carried-patch step of the configure, on a stand-in JUCE installed in the work folder (cmake -P):
# a patch that applies changes the copy and never the installed files; the copy is kept while nothing
# it is made from changes and made again when the installed files change in place (a package update)
# or the patches change; a patch that no longer applies stops with a message naming it and leaves no
# copy behind.
set(fixtures "${SOURCE_DIR}/tests/fixtures/juce-patches")
set(script "${SOURCE_DIR}/third_party/PatchedJuce.cmake")
set(header "juce_example/juce_example.h")

# The stand-in installed as Debian installs JUCE: the modules, and a CMake package naming them.
set(installed "${WORK_DIR}/installed")
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${fixtures}/modules" DESTINATION "${installed}")
file(WRITE "${installed}/cmake/JUCEConfig.cmake" "set(JUCE_MODULES_DIR \"${installed}/modules\")\n")

function(prepare copy patches)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DCONFIG_DIR=${installed}/cmake" "-DCOPY=${copy}" "-DPATCHES=${patches}" -P "${script}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(result "${result}" PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()

set(copy "${WORK_DIR}/copy")
set(marker "${copy}/modules/made-earlier")

prepare("${copy}" "${fixtures}/applies.patch")
file(READ "${copy}/modules/${header}" patched)
file(READ "${installed}/modules/${header}" original)
file(READ "${copy}/cmake/JUCEConfig.cmake" config)
if(NOT result EQUAL 0 OR NOT patched MATCHES "exampleValue = 2;" OR NOT original MATCHES "exampleValue = 1;"
   OR NOT config MATCHES "JUCE_MODULES_DIR \"${copy}/modules\"")
    message(FATAL_ERROR "An applying patch should change the copy only, and the copy's package name its modules:\n${output}")
endif()

# Each step: what changes before the configure runs again, the patch it then has (or none), whether
# the copy must be made again, and a text its header must hold.
set(steps
    "nothing|applies.patch|kept|exampleValue = 2"
    "the installed header, updated in place|applies.patch|made again|updated in place"
    "nothing|applies.patch|kept|updated in place"
    "the patches: one dropped|none|made again|exampleValue = 1")
foreach(step IN LISTS steps)
    string(REPLACE "|" ";" step "${step}")
    list(GET step 0 change)
    list(GET step 1 patch_names)
    list(GET step 2 expected)
    list(GET step 3 expected_text)
    set(patches "")
    if(NOT patch_names STREQUAL "none")
        set(patches "${fixtures}/${patch_names}")
    endif()
    if(change STREQUAL "the installed header, updated in place")
        file(APPEND "${installed}/modules/${header}" "// ${change}\n")
    endif()
    file(WRITE "${marker}" "")
    prepare("${copy}" "${patches}")
    if(EXISTS "${marker}")
        set(outcome "kept")
    else()
        set(outcome "made again")
    endif()
    file(READ "${copy}/modules/${header}" copied)
    if(NOT result EQUAL 0 OR NOT outcome STREQUAL expected OR NOT copied MATCHES "${expected_text}")
        message(FATAL_ERROR "After a change of ${change} the copy should be ${expected} (it was ${outcome}) "
                            "and hold '${expected_text}':\n${copied}\n${output}")
    endif()
endforeach()

set(refused "${WORK_DIR}/refused")
prepare("${refused}" "${fixtures}/applies.patch;${fixtures}/stale.patch")
if(result EQUAL 0 OR NOT output MATCHES "carried JUCE patch stale.patch no longer applies"
   OR EXISTS "${refused}/modules" OR EXISTS "${refused}/.melvaro-patches")
    message(FATAL_ERROR "A stale patch should stop the configure, name the patch and leave no copy:\n${output}")
endif()
