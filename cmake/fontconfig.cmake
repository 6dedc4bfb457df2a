# kamiba_fontconfig: fontconfig, for the code that asks it which family it gives a face or what a
# family's English name is, with KAMIBA_HAVE_FONTCONFIG defined; empty where fontconfig is not
# installed (the target PkgConfig::KAMIBA_FONTCONFIG then does not exist).
include_guard(GLOBAL)
add_library(kamiba_fontconfig INTERFACE)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(KAMIBA_FONTCONFIG QUIET IMPORTED_TARGET GLOBAL fontconfig)
endif()
if(TARGET PkgConfig::KAMIBA_FONTCONFIG)
    target_link_libraries(kamiba_fontconfig INTERFACE PkgConfig::KAMIBA_FONTCONFIG)
    target_compile_definitions(kamiba_fontconfig INTERFACE KAMIBA_HAVE_FONTCONFIG)
endif()
