# The layer rule of the core, run by `cmake -P` as part of every build (and once at configure time):
#   cmake -DCORE_DIR=src/core -DSTAMP=file -P check_core_layers.cmake
# A file may include its own folder and the folders before it, never one after it; pure pieces
# include only the value layers; a folder's private header is included from that folder only; no Qt
# header and no `..` in an include path anywhere in the core.
# A wrong edge stops the build with the file and the line.

# The layers, lowest first: the features above the placement routines use only features listed
# before them, and nothing but the shell (app) includes the shell.
set(KAMIBA_CORE_LAYERS common design store platform model placement
    macro calendar arrange clipboard appearance about app)

# Pure pieces take values (dates, texts) and give values; they never see the program or the platform.
set(KAMIBA_CORE_PURE_FILES macro/macro_language.h macro/macro_language.cpp
    calendar/text_calendar.h calendar/text_calendar.cpp)
set(KAMIBA_CORE_PURE_ALLOWED common design store)

# Headers private to their folder: only the files of that folder include them. The settings file's
# value syntax and its record's field table are the store's own.
set(KAMIBA_CORE_FOLDER_PRIVATE store/value_syntax.h store/record_fields.h)

if(NOT CORE_DIR)
    message(FATAL_ERROR "check_core_layers.cmake needs -DCORE_DIR=<the core's folder>")
endif()
file(GLOB_RECURSE core_files ${CORE_DIR}/*.cpp ${CORE_DIR}/*.h)

foreach(f IN LISTS core_files)
    file(RELATIVE_PATH rel ${CORE_DIR} ${f})
    file(STRINGS ${f} qt_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q[A-Za-z]")
    if(qt_lines)
        message(FATAL_ERROR "Qt header included in the core: ${rel}")
    endif()
    file(STRINGS ${f} dot_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*\\.\\.")
    if(dot_lines)
        list(GET dot_lines 0 dot_line)
        message(FATAL_ERROR "${rel} includes by a path with `..` (${dot_line}): name the layer folder instead")
    endif()

    string(REGEX MATCH "^[^/]+" own ${rel})
    list(FIND KAMIBA_CORE_LAYERS ${own} own_rank)
    if(own_rank EQUAL -1)
        message(FATAL_ERROR "Core file outside the layers (${KAMIBA_CORE_LAYERS}): ${rel}")
    endif()
    list(FIND KAMIBA_CORE_PURE_FILES ${rel} pure)

    file(STRINGS ${f} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS include_lines)
        string(REGEX MATCH "\"([a-z_]+)/" _ ${line})
        set(target ${CMAKE_MATCH_1})
        list(FIND KAMIBA_CORE_LAYERS ${target} target_rank)
        if(target_rank EQUAL -1)
            continue()
        endif()
        if(target_rank GREATER own_rank)
            message(FATAL_ERROR "${rel} includes ${target}/, a layer above ${own}/ (${line})")
        endif()
        string(REGEX MATCH "\"([^\"]+)\"" _ ${line})
        set(included ${CMAKE_MATCH_1})
        list(FIND KAMIBA_CORE_FOLDER_PRIVATE ${included} private)
        if(NOT private EQUAL -1 AND NOT target STREQUAL own)
            message(FATAL_ERROR "${rel} includes ${included}, which only ${target}/ may include (${line})")
        endif()
        if(NOT pure EQUAL -1)
            list(FIND KAMIBA_CORE_PURE_ALLOWED ${target} allowed)
            list(FIND KAMIBA_CORE_PURE_FILES ${included} pure_target)
            if(allowed EQUAL -1 AND pure_target EQUAL -1)
                message(FATAL_ERROR "${rel} is a pure piece but includes ${included}")
            endif()
        endif()
    endforeach()
endforeach()

if(STAMP)
    file(TOUCH ${STAMP})
endif()
