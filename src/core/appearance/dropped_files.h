#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"

namespace kamiba {

// How many bytes of a dropped text file become the memo's text.
inline constexpr std::size_t kDroppedTextBytes = 2048;

// Whether a dropped file's name makes it a picture: ".BMP", ".WMF", ".ICO", ".RLE" (or a modern
// picture suffix) anywhere in the name, in any letter case.
bool IsPictureFileName(std::string_view name);

// The text of a dropped file's first bytes: UTF-8 when they are UTF-8, else CP932; a character cut
// off at the end is left out; line ends become CR LF.
std::string DroppedFileText(std::string_view bytes);

// Files dropped onto the memo in a slot, in list order: pictures become its picture, other files
// its text; one save afterwards. Nothing happens unless the program was started with /drop.
void DropFilesOnMemo(Program& p, int slot, const std::vector<std::string>& paths);

}  // namespace kamiba
