# Debian's JUCE 7.0.5 with the project's carried patches.
#
# The installed modules are copied into the build tree, every third_party/juce-patches/*.patch is
# applied to the copy in name order (patch -p1, paths relative to the modules folder), and JUCE's own
# CMake package is loaded with its module path pointing at the copy. The installed files are never
# changed. The copy is made again only when what it is made from changes: a patch, or the installed
# files themselves (their contents, so an update of Debian's package in place counts too).
#
# Run as a script, it does the copy and patch step alone (the tests use this):
#   cmake -DMODULES=<modules> -DCONFIG_DIR=<JUCE's CMake package> -DCOPY=<copy> -DPATCHES=<a.patch;b.patch>
#         -P PatchedJuce.cmake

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

# What a copy is made from, as one text: each installed folder's path with a hash of its files' names
# and contents, then each patch's name and hash. Dates are left out: dpkg gives installed files the
# dates they had when the package was built.
function(melvaro_patched_juce_key out_var patches)
    set(key "")
    foreach(folder IN LISTS ARGN)
        file(GLOB_RECURSE folder_files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
        list(SORT folder_files)
        set(listing "")
        foreach(file_name IN LISTS folder_files)
            file(SHA256 "${folder}/${file_name}" file_hash)
            string(APPEND listing "${file_name} ${file_hash}\n")
        endforeach()
        string(SHA256 folder_hash "${listing}")
        string(APPEND key "${folder} ${folder_hash}\n")
    endforeach()
    foreach(patch_file IN LISTS patches)
        file(SHA256 "${patch_file}" patch_hash)
        get_filename_component(patch_name "${patch_file}" NAME)
        string(APPEND key "${patch_name} ${patch_hash}\n")
    endforeach()
    set(${out_var} "${key}" PARENT_SCOPE)
endfunction()

# Makes COPY hold the installed MODULES with PATCHES applied (COPY/modules) and JUCE's CMake package
# from CONFIG_DIR pointing at them (COPY/cmake), unless it already holds one made from the same files.
function(melvaro_prepare_patched_juce modules config_dir copy patches)
    melvaro_patched_juce_key(key "${patches}" "${modules}" "${config_dir}")
    set(stamp_file "${copy}/.melvaro-patches")
    set(old_key "")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" old_key)
    endif()
    if(old_key STREQUAL key)
        return()
    endif()

    file(REMOVE_RECURSE "${copy}")
    melvaro_copy_and_patch_modules("${modules}" "${copy}/modules" "${patches}")

    # JUCE's CMake package, pointed at the copy; everything else it includes stays Debian's own.
    file(GLOB config_files "${config_dir}/*")
    file(COPY ${config_files} DESTINATION "${copy}/cmake")
    file(READ "${config_dir}/JUCEConfig.cmake" config)
    string(REPLACE "${modules}" "${copy}/modules" config "${config}")
    file(WRITE "${copy}/cmake/JUCEConfig.cmake" "${config}")

    file(WRITE "${stamp_file}" "${key}")
endfunction()

# The folder of JUCE's modules that a JUCEConfig.cmake names.
function(melvaro_juce_modules_of config_dir out_var)
    file(READ "${config_dir}/JUCEConfig.cmake" config)
    string(REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" match "${config}")
    if(CMAKE_MATCH_1 STREQUAL "" OR NOT IS_DIRECTORY "${CMAKE_MATCH_1}")
        message(FATAL_ERROR "Could not find the JUCE modules folder named in ${config_dir}/JUCEConfig.cmake")
    endif()
    set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    melvaro_juce_modules_of("${CONFIG_DIR}" modules)
    melvaro_prepare_patched_juce("${modules}" "${CONFIG_DIR}" "${COPY}" "${PATCHES}")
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
melvaro_juce_modules_of("${MELVARO_SYSTEM_JUCE_CONFIG_DIR}" melvaro_system_modules)

file(GLOB melvaro_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/third_party/juce-patches/*.patch")
list(SORT melvaro_juce_patches)
# An edited patch makes the copy again at the next build, as an added or removed one does.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${melvaro_juce_patches})

set(melvaro_juce_copy "${CMAKE_BINARY_DIR}/juce-${MELVARO_JUCE_VERSION}")
melvaro_prepare_patched_juce("${melvaro_system_modules}" "${MELVARO_SYSTEM_JUCE_CONFIG_DIR}" "${melvaro_juce_copy}"
                             "${melvaro_juce_patches}")

# An update of Debian's packages in place runs the configure again, which then makes a new copy: dpkg
# rewrites its file list of a package (/var/lib/dpkg/info/<package>.list) at every install.
find_program(MELVARO_DPKG_QUERY dpkg-query)
if(MELVARO_DPKG_QUERY)
    execute_process(COMMAND "${MELVARO_DPKG_QUERY}" --search "${melvaro_system_modules}" "${MELVARO_SYSTEM_JUCE_CONFIG_DIR}/JUCEConfig.cmake"
                    OUTPUT_VARIABLE melvaro_juce_owners ERROR_QUIET)
    string(REGEX MATCHALL "[^\n]+" melvaro_juce_owners "${melvaro_juce_owners}")
    foreach(owner_line IN LISTS melvaro_juce_owners)
        string(REGEX REPLACE ": .*" "" owner_packages "${owner_line}")
        string(REPLACE ", " ";" owner_packages "${owner_packages}")
        foreach(owner_package IN LISTS owner_packages)
            if(EXISTS "/var/lib/dpkg/info/${owner_package}.list")
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "/var/lib/dpkg/info/${owner_package}.list")
            endif()
        endforeach()
    endforeach()
endif()

# A JUCE_DIR cached by an earlier configure would win over PATHS and build on the unpatched modules.
set(JUCE_DIR "${melvaro_juce_copy}/cmake" CACHE PATH "JUCE's CMake package: the patched copy in the build tree" FORCE)
find_package(JUCE ${MELVARO_JUCE_VERSION} EXACT CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${melvaro_juce_copy}/cmake")
