#pragma once

#include <QFont>
#include <QString>

namespace kamiba {

// The general Japanese family: Noto Sans CJK JP or IPAPGothic when installed (their Latin letters are
// proportional and readable at 9 points), else another Japanese family, a proportional one first,
// else the application's default family.
QString JapaneseFontFamily();

// The family of new memos and of the editor: DejaVu Sans Mono when installed, its Japanese from
// JapaneseFontFamily (InstallFontSubstitutions), else JapaneseFontFamily. Text calendars line up only
// where Latin letters, digits and spaces are equally wide, and a Japanese fixed-pitch family gives
// them 6 pixels at 9 points, where the three stems of an "m" blur into one grey block; DejaVu Sans
// Mono gives them 7, each stem on a whole pixel.
QString DefaultMemoFontFamily();

// Memo and editor text is drawn with full hinting: at 9 points the lighter hinting the desktop
// asks for leaves stems of kanji and of Latin letters on two grey pixel columns; full hinting puts
// them on whole pixels.
void UseMemoHinting(QFont& font);

// Maps the Windows face names that old settings files carry to installed Japanese families, so a
// memo keeps its stored face name and still shows Japanese text. Once is enough; later calls do
// nothing.
void InstallFontSubstitutions();

// Installs the substitutions when family is one of those Windows face names: a start whose memos
// use none of them never fills the font database for them.
void InstallFontSubstitutionsFor(const QString& family);

}  // namespace kamiba
