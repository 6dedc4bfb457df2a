/*
 * Builds the about text from the program title, a fixed description and the contact lines, and
 * passes it to ShowInformation.
 */
#include "about/about.h"

#include "common/title.h"
#include "model/memo_set.h"

namespace kamiba {

std::string AboutText(const std::array<std::string_view, 4>& contactLines) {
    std::string text(kProgramTitle);
    text += "\r\n画面にメモが貼れます。\r\n";
    // An empty line still adds its CR LF.
    for (std::string_view line : contactLines) {
        text += "\r\n";
        text += line;
    }
    return text;
}

void ShowAboutMessage(Program& p) {
    ShowInformation(p, AboutText());
}

}  // namespace kamiba
