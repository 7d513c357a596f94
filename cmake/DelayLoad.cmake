# Delay-loaded system libraries for the Windows program.
#
# Windows resolves a program's imports before any of its code runs, and takes every library
# that is not one of its known system libraries (KnownDLLs) from the program's own folder first:
# the VELT package, which a player may have downloaded from anywhere. A delay-loaded library is
# loaded by the program itself at its first call, after the program's first statement has
# restricted library loads to the system directory (SetDefaultDllDirectories), so no copy
# beside the program is ever taken. docs/windows-libraries.md lists them and why each is safe.
#
# velt_delay_load(LIBRARIES_VARIABLE name...) replaces each -l<name> in the list variable by a
# delay-import library made here with dlltool from the import library of the same name, and adds
# the delay-load helper.

set(VELT_DELAY_LOAD_DIR ${CMAKE_BINARY_DIR}/delay-load)

function(velt_make_delay_import_library name out_library)
    find_library(import_library_${name} NAMES lib${name}.a ${name} REQUIRED NO_CACHE)
    set(import_library ${import_library_${name}})
    execute_process(COMMAND ${CMAKE_DLLTOOL} --identify ${import_library}
        OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    # Every function the import library names, from its "__imp_" symbols.
    execute_process(COMMAND ${CMAKE_NM} --defined-only -g ${import_library}
        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "__imp_[A-Za-z0-9_@?$]+" imported "${symbols}")
    list(TRANSFORM imported REPLACE "^__imp_" "")
    # Interface identifiers are data, which a delay-load thunk cannot stand for; mingw's import
    # libraries list some as functions (oleacc's IID_IAccessible). They come from libuuid.
    list(FILTER imported EXCLUDE REGEX "^(IID|LIBID|CLSID|GUID)_")
    list(REMOVE_DUPLICATES imported)
    list(SORT imported)
    if(NOT imported)
        message(FATAL_ERROR "${import_library} names no function of ${dll}")
    endif()
    list(JOIN imported "\n" exports)
    set(definition ${VELT_DELAY_LOAD_DIR}/${name}.def)
    file(WRITE ${definition} "LIBRARY \"${dll}\"\nEXPORTS\n${exports}\n")
    set(library ${VELT_DELAY_LOAD_DIR}/lib${name}-delayed.a)
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${definition} --dllname ${dll}
        --output-delaylib ${library}
        COMMAND_ERROR_IS_FATAL ANY)
    set(${out_library} ${library} PARENT_SCOPE)
endfunction()

function(velt_delay_load libraries_variable)
    file(MAKE_DIRECTORY ${VELT_DELAY_LOAD_DIR})
    set(libraries ${${libraries_variable}})
    foreach(name IN LISTS ARGN)
        velt_make_delay_import_library(${name} delayed)
        list(TRANSFORM libraries REPLACE "^-l${name}$" "${delayed}")
        if(NOT "${delayed}" IN_LIST libraries)
            list(APPEND libraries ${delayed})
        endif()
    endforeach()
    # The helper that loads a delayed library at its first call.
    list(APPEND libraries -ldelayimp)
    set(${libraries_variable} ${libraries} PARENT_SCOPE)
endfunction()
