#pragma once

#include <QFont>
#include <QString>

namespace kamiba {

// The family used for new memos and the editor: Noto Sans CJK JP or IPAPGothic when installed (their
// Latin letters are proportional and readable at 9 points), else another Japanese family, a
// proportional one first, else the application's default family.
QString JapaneseFontFamily();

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
