#pragma once

#include <string_view>

namespace kamiba {

// The program's name and version: editor caption, title of every message box, first line of the
// second-instance and about messages, and the text put into the empty editor.
inline constexpr std::string_view kProgramTitle = "かみば　Ver 1.10 For Windows";

}  // namespace kamiba
