# The picture readers of the Qt layer: bitmaps (also run-length encoded), icons and the metafile
# player. The seeds are written by the code that writes the loader tests' corpus, the hostile files
# among them; the test is a short run from them (KAMIBA_FUZZ_SECONDS). Every reader works within
# its budget (about a second of drawing, one picture of at most 2^26 pixels at a time), so that no
# input may take longer than -timeout or more memory than -rss_limit_mb.
find_package(Qt6 QUIET COMPONENTS Gui)
if(NOT Qt6Gui_FOUND)
    message(STATUS "Qt6 Gui not found: the picture fuzz target is skipped")
    return()
endif()

set(KAMIBA_FUZZ_SECONDS 20 CACHE STRING "How long the test run of the picture fuzz target lasts")
# The readers: the library of the pictures room (the bitmap reader, the picture cache and the
# metafile player), built here without the rest of the Qt layer.
if(NOT TARGET kamiba_pictures)
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/qt/pictures ${CMAKE_BINARY_DIR}/src/qt/pictures)
endif()
add_executable(pictures_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/pictures_fuzz.cpp)
target_link_options(pictures_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(pictures_fuzz PRIVATE kamiba_pictures)

add_executable(pictures_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/pictures_seeds.cpp)
target_include_directories(pictures_fuzz_seeds PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(pictures_fuzz_seeds PRIVATE kamiba_options Qt6::Gui)

set(corpus ${CMAKE_CURRENT_BINARY_DIR}/pictures_corpus)
add_test(NAME pictures_fuzz_run
    COMMAND sh -c "\"$1\" \"$3\" && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$5 \"$2\" -artifact_prefix=$3- -max_total_time=$4 -rss_limit_mb=2048 -max_len=65536 -timeout=5 -print_final_stats=1 \"$3\""
        fuzz $<TARGET_FILE:pictures_fuzz_seeds> $<TARGET_FILE:pictures_fuzz> ${corpus} ${KAMIBA_FUZZ_SECONDS}
        ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
set_tests_properties(pictures_fuzz_run PROPERTIES LABELS fuzz TIMEOUT 600)
