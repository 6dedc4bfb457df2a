#pragma once

#include <string_view>

#include "model/program.h"

// The イメージ menu: choose a memo's picture, take it off, and fit the memo to the picture.
namespace kamiba {

// The file filter of the picture dialog: description and patterns, each ended by "|".
extern const std::string_view kPictureFileFilter;

// 貼り付け: choose a picture file in the file-open dialog, opened on the current picture file.
void SetPictureCommand(Program& p);

// クリア: takes the picture off and forgets its file name.
void ClearPictureCommand(Program& p);

// 絵のサイズ: the picture area gets the picture's own size (the window 90 twips more each way).
void PictureSizeCommand(Program& p);

// 幅にあわす: the memo keeps its width; its height follows the picture's proportions.
void FitPictureWidthCommand(Program& p);

// 高さにあわす: the memo keeps its height; its width follows the picture's proportions.
void FitPictureHeightCommand(Program& p);

}  // namespace kamiba
