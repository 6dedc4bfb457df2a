# The rooms of the Qt layer, run by `cmake -P` as part of every build (and once at configure time):
#   cmake -DQT_LAYER_DIR=src/qt -DQT_HEADERS=<Qt's include folder> [-DROOM=name] [-DSTAMP=file] -P check_qt_rooms.cmake
# Each room is a folder of src/qt/ and includes only what its row names: the folders (by their path
# from src/, "qt/pictures/..." or the core's "common/...") and the Qt modules. A wrong include stops
# the build with the file and the line.

# The rooms from the bottom up; none includes a room above it, and the core is reached through its
# value folders, the platform, the model and app/ alone.
cmake_policy(VERSION 3.25)

# room | folders it may include | Qt modules it may include
set(KAMIBA_QT_ROOMS
    "pictures|qt/pictures common design store|QtGui QtCore"
    "events|qt/events common design store platform model app|"
    "desktop|qt/desktop qt/events common design store|QtGui QtCore"
    "windows|qt/windows qt/desktop qt/events qt/pictures common design store platform model app|QtWidgets QtGui QtCore"
    "reach|qt/reach qt/windows qt/desktop qt/events common design store platform model app|QtDBus QtWidgets QtGui QtCore"
    "wiring|qt/wiring qt/reach qt/windows qt/desktop qt/events qt/pictures common design store platform model app|QtDBus QtWidgets QtGui QtCore")

if(NOT QT_LAYER_DIR OR NOT QT_HEADERS)
    message(FATAL_ERROR "check_qt_rooms.cmake needs -DQT_LAYER_DIR=<the Qt layer's folder> -DQT_HEADERS=<Qt's include folder>")
endif()

# The line of the first place `text` stands in file `f`.
function(kamiba_line_of f text out)
    file(READ ${f} content)
    string(FIND "${content}" "${text}" at)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks n)
    math(EXPR n "${n} + 1")
    set(${out} ${n} PARENT_SCOPE)
endfunction()

set(failures 0)
# Every file of the layer lies in a room: none beside the rooms, none in a folder without a row.
set(room_names "")
foreach(row IN LISTS KAMIBA_QT_ROOMS)
    string(REGEX REPLACE "\\|.*" "" name "${row}")
    list(APPEND room_names ${name})
endforeach()
if(ROOM AND NOT ROOM IN_LIST room_names)
    message(FATAL_ERROR "The Qt layer has no room ${ROOM}: give it a row in KAMIBA_QT_ROOMS")
endif()
file(GLOB_RECURSE layer_files RELATIVE ${QT_LAYER_DIR} ${QT_LAYER_DIR}/*.cpp ${QT_LAYER_DIR}/*.h)
foreach(f IN LISTS layer_files)
    string(REGEX MATCH "^[^/]*/" head "${f}")
    string(REPLACE "/" "" head "${head}")
    list(FIND room_names "${head}" at)
    if(NOT head OR at EQUAL -1)
        message(SEND_ERROR "${QT_LAYER_DIR}/${f}: in no room of the Qt layer (${room_names})")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
foreach(row IN LISTS KAMIBA_QT_ROOMS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 room)
    list(GET fields 1 folders)
    list(GET fields 2 modules)
    if(ROOM AND NOT ROOM STREQUAL room)
        continue()
    endif()
    set(folders_text "${folders}")
    set(modules_text "${modules}")
    string(REPLACE " " ";" folders "${folders}")
    string(REPLACE " " ";" modules "${modules}")
    file(GLOB_RECURSE room_files ${QT_LAYER_DIR}/${room}/*.cpp ${QT_LAYER_DIR}/${room}/*.h)
    foreach(f IN LISTS room_files)
        file(STRINGS ${f} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS include_lines)
            string(REGEX MATCH "[<\"]([^>\"]*)[>\"]" _ "${line}")
            set(path ${CMAKE_MATCH_1})
            set(why "")
            if(path MATCHES "\\.\\.")
                set(why "a path with `..`: name the folder instead")
            elseif(line MATCHES "\"")
                # Quoted: a header of a folder the row names.
                set(why "the folder is not one the ${room} room may include (${folders_text})")
                foreach(folder IN LISTS folders)
                    string(LENGTH "${folder}/" n)
                    string(SUBSTRING "${path}" 0 ${n} head)
                    if(head STREQUAL "${folder}/")
                        set(why "")
                    endif()
                endforeach()
            elseif(path MATCHES "^Q[A-Za-z]")
                # A Qt header, <QtGui/QImage> or <QImage>: of a module the row names.
                set(why "a Qt header outside the modules the ${room} room may include (${modules_text})")
                foreach(module IN LISTS modules)
                    if(path MATCHES "^${module}/" OR EXISTS ${QT_HEADERS}/${module}/${path})
                        set(why "")
                    endif()
                endforeach()
            endif()
            if(why)
                kamiba_line_of(${f} "${line}" n)
                message(SEND_ERROR "${f}:${n}: ${line}: ${why}")
                math(EXPR failures "${failures} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "The rooms of the Qt layer do not hold (${failures} wrong includes above)")
endif()

if(STAMP)
    file(TOUCH ${STAMP})
endif()
