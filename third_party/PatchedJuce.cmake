# Debian's JUCE 7.0.5 with the project's carried patches.
#
# The installed modules are copied into the build tree, every third_party/juce-patches/*.patch is
# applied to the copy in name order (patch -p1, paths relative to the modules folder), and JUCE's own
# CMake package is loaded with its module path pointing at the copy. The installed files are never
# changed. The copy is made again only when a patch or the installed modules' location changes.
#
# Run as a script, it does the copy and patch step alone (the tests use this):
#   cmake -DSOURCE=<modules> -DDEST=<copy> -DPATCHES=<a.patch;b.patch> -P PatchedJuce.cmake

# Copies SOURCE to DEST and applies PATCHES to DEST in the given order; stops the configure with a
# message naming the patch when one no longer applies, leaving no half-patched copy behind.
function(melvaro_copy_and_patch_modules source dest patches)
    find_program(MELVARO_PATCH_PROGRAM patch)
    if(NOT MELVARO_PATCH_PROGRAM)
        message(FATAL_ERROR "The program 'patch' is needed to apply the carried JUCE patches: run scripts/install-deps.sh")
    endif()
    file(REMOVE_RECURSE "${dest}")
    file(COPY "${source}/" DESTINATION "${dest}")
    # The copy keeps the installed files' dates: without a fresh date, a file going back to Debian's
    # text when a patch is dropped would look older than the objects built from the patched one.
    file(GLOB_RECURSE copied_files "${dest}/*")
    file(TOUCH_NOCREATE ${copied_files})
    foreach(patch_file IN LISTS patches)
        get_filename_component(patch_name "${patch_file}" NAME)
        execute_process(
            COMMAND "${MELVARO_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch --reject-file=- -d "${dest}" -i "${patch_file}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${dest}")
            message(FATAL_ERROR
                "The carried JUCE patch ${patch_name} no longer applies to the JUCE modules in ${source}. "
                "Update the patch for this JUCE, or drop it if this JUCE has the fix.\n${patch_output}")
        endif()
        message(STATUS "Applied the carried JUCE patch ${patch_name}")
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    melvaro_copy_and_patch_modules("${SOURCE}" "${DEST}" "${PATCHES}")
    return()
endif()

set(MELVARO_JUCE_VERSION 7.0.5)

find_path(MELVARO_SYSTEM_JUCE_CONFIG_DIR JUCEConfig.cmake
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${MELVARO_JUCE_VERSION}
          /usr/lib/cmake/JUCE-${MELVARO_JUCE_VERSION}
    NO_DEFAULT_PATH)
if(NOT MELVARO_SYSTEM_JUCE_CONFIG_DIR)
    message(FATAL_ERROR "JUCE ${MELVARO_JUCE_VERSION} (Debian's juce-modules-source) was not found: run scripts/install-deps.sh")
endif()

file(READ "${MELVARO_SYSTEM_JUCE_CONFIG_DIR}/JUCEConfig.cmake" melvaro_juce_config)
string(REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" melvaro_match "${melvaro_juce_config}")
set(melvaro_system_modules "${CMAKE_MATCH_1}")
if(melvaro_system_modules STREQUAL "" OR NOT IS_DIRECTORY "${melvaro_system_modules}")
    message(FATAL_ERROR "Could not find the JUCE modules folder named in ${MELVARO_SYSTEM_JUCE_CONFIG_DIR}/JUCEConfig.cmake")
endif()

file(GLOB melvaro_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/third_party/juce-patches/*.patch")
list(SORT melvaro_juce_patches)

set(melvaro_juce_copy "${CMAKE_BINARY_DIR}/juce-${MELVARO_JUCE_VERSION}")
set(melvaro_juce_stamp_file "${melvaro_juce_copy}/.melvaro-patches")
set(melvaro_juce_stamp "${melvaro_system_modules}")
foreach(patch_file IN LISTS melvaro_juce_patches)
    file(SHA256 "${patch_file}" patch_hash)
    get_filename_component(patch_name "${patch_file}" NAME)
    string(APPEND melvaro_juce_stamp "\n${patch_name} ${patch_hash}")
endforeach()

set(melvaro_old_stamp "")
if(EXISTS "${melvaro_juce_stamp_file}")
    file(READ "${melvaro_juce_stamp_file}" melvaro_old_stamp)
endif()

if(NOT melvaro_old_stamp STREQUAL melvaro_juce_stamp)
    file(REMOVE_RECURSE "${melvaro_juce_copy}")
    melvaro_copy_and_patch_modules("${melvaro_system_modules}" "${melvaro_juce_copy}/modules" "${melvaro_juce_patches}")

    # JUCE's CMake package, pointed at the copy; everything else it includes stays Debian's own.
    file(GLOB melvaro_juce_cmake_files "${MELVARO_SYSTEM_JUCE_CONFIG_DIR}/*")
    file(COPY ${melvaro_juce_cmake_files} DESTINATION "${melvaro_juce_copy}/cmake")
    string(REPLACE "${melvaro_system_modules}" "${melvaro_juce_copy}/modules" melvaro_juce_config "${melvaro_juce_config}")
    file(WRITE "${melvaro_juce_copy}/cmake/JUCEConfig.cmake" "${melvaro_juce_config}")

    file(WRITE "${melvaro_juce_stamp_file}" "${melvaro_juce_stamp}")
endif()

# A JUCE_DIR cached by an earlier configure would win over PATHS and build on the unpatched modules.
set(JUCE_DIR "${melvaro_juce_copy}/cmake" CACHE PATH "JUCE's CMake package: the patched copy in the build tree" FORCE)
find_package(JUCE ${MELVARO_JUCE_VERSION} EXACT CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${melvaro_juce_copy}/cmake")
