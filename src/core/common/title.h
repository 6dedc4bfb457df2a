#pragma once

#include <string_view>

namespace kamiba {

// The version of project() in the top CMakeLists.txt, given to every target.
#ifndef KAMIBA_VERSION
#error "KAMIBA_VERSION is set by the build (kamiba_options)"
#endif

// The program's name and version: editor caption, title of every message box, first line of the
// second-instance and about messages, and the text put into the empty editor.
inline constexpr std::string_view kProgramTitle = "かみば　Ver " KAMIBA_VERSION " For Windows";

}  // namespace kamiba
