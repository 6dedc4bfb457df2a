#pragma once

#include <QString>

namespace kamiba {

// The family used for new memos and the editor: IPAGothic when installed, else any family that
// writes Japanese, else the application's default family.
QString JapaneseFontFamily();

// Maps the Windows face names that old settings files carry to installed Japanese families, so a
// memo keeps its stored face name and still shows Japanese text.
void InstallFontSubstitutions();

}  // namespace kamiba
