#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/program.h"

namespace kamiba {

// The author's four contact lines at the end of the about message; empty until the product has them.
inline constexpr std::array<std::string_view, 4> kContactLines = {"", "", "", ""};

// The about message: the program title, the description, an empty line and the four contact lines,
// joined by CR LF with none after the last.
std::string AboutText(const std::array<std::string_view, 4>& contactLines = kContactLines);

// Shows the about message with the program title text as title; ends the pop-up command.
void ShowAboutMessage(Program& p);

}  // namespace kamiba
