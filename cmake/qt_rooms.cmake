# kamiba_check_qt_room(target room): the rule of one room of the Qt layer (cmake/check_qt_rooms.cmake)
# runs at configure time and again in every build in which a file of the room changed, before the
# target compiles: a wrong include fails the next build with the file and the line.
function(kamiba_check_qt_room target room)
    # One check a room, however many targets build from it.
    set(checked kamiba_qt_${room}_room)
    if(TARGET ${checked})
        add_dependencies(${target} ${checked})
        return()
    endif()
    set(check ${PROJECT_SOURCE_DIR}/cmake/check_qt_rooms.cmake)
    set(layer ${PROJECT_SOURCE_DIR}/src/qt)
    # Qt's include folder: the parent of QtCore's own.
    get_target_property(dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(headers "")
    foreach(dir IN LISTS dirs)
        if(dir MATCHES "^(.*)/QtCore$")
            set(headers ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(NOT headers)
        message(FATAL_ERROR "Qt's include folder not found among ${dirs}")
    endif()
    set(args -DQT_LAYER_DIR=${layer} -DQT_HEADERS=${headers} -DROOM=${room})
    execute_process(COMMAND ${CMAKE_COMMAND} ${args} -P ${check} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The ${room} room of the Qt layer includes what it may not (see above)")
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${layer}/${room}/*.cpp ${layer}/${room}/*.h)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${room}_room.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} ${args} -DSTAMP=${stamp} -P ${check}
        DEPENDS ${files} ${check}
        COMMENT "Checking the includes of the ${room} room" VERBATIM)
    add_custom_target(${checked} DEPENDS ${stamp})
    add_dependencies(${target} ${checked})
endfunction()
