#pragma once

#include "model/program.h"

// Fonts, text and background colours and text alignment: of memo CurrentMemo, of every memo in use,
// and of the editor's edit box. The dialogs always start from the current memo's (or the edit box's)
// own values.
namespace kamiba {

// 選択したメモ: font and text colour of memo CurrentMemo.
void MemoFontCommand(Program& p);
// すべてのメモ: font and text colour of every memo in use.
void AllMemosFontCommand(Program& p);

// 選択した文字の色 and すべての文字の色: text colour of memo CurrentMemo, of every memo in use.
void MemoTextColourCommand(Program& p);
void AllMemosTextColourCommand(Program& p);

// 選択したメモの色 and すべてのメモの色: background colour of memo CurrentMemo, of every memo in use.
void MemoBackColourCommand(Program& p);
void AllMemosBackColourCommand(Program& p);

// 左あわせ, 中あわせ, 右あわせ: alignment of memo CurrentMemo (option character 4).
void AlignMemoCommand(Program& p, Alignment alignment);

// 文字の種類, 文字の色, メモの色 of the editor: the edit box only; nothing is saved.
void EditorFontCommand(Program& p);
void EditorTextColourCommand(Program& p);
void EditorBackColourCommand(Program& p);

}  // namespace kamiba
