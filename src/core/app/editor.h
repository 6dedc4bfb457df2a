#pragma once

#include "model/program.h"

// The editor cycle: the editor opens over a memo, and its menu-bar commands create a memo from it,
// apply it to the memo, or cancel.
namespace kamiba {

// Fills the editor from memo CurrentMemo, places it over the memo and shows it.
void OpenEditorForMemo(Program& p);

// Copies the editor contents into memo CurrentMemo, shows the memo, hides the editor and saves.
void ApplyEditorToMemo(Program& p);

// Moves the editor window and fits its edit box to the new client area at once.
void MoveEditor(Program& p, const TwipRect& rect);

// Fits the edit box to the editor's client area, keeping its left and top offsets.
void FitEditorControls(Program& p);

// The one measure of the editor's margins around its edit box (EditorMarginX, EditorMarginY): the
// template memo takes the editor's place, editorRect, and the margins are what its text area has
// beyond the edit box as the editor gives it now (fitted to the client area already).
void MeasureEditorMarginsAt(Program& p, const TwipRect& editorRect);

// The same from the editor as it stands, after fitting the edit box to its client area.
void MeasureEditorMargins(Program& p);

// メモ-新規: the editor opens over memo CurrentMemo, empty, for a new memo.
void NewMemoCommand(Program& p);

// メモ-編集: the editor opens on memo CurrentMemo to change it.
void EditMemoCommand(Program& p);

// Where 貼り付け puts a new memo: below and right of the editor, the editor's width, the memo height
// that the editor's height holds.
TwipRect NewMemoPlace(Program& p);

// The same place with the margins as last measured, the editor left as it is.
TwipRect PlaceBelowEditor(const Program& p);

// 貼り付け: a new memo from the editor.
void PasteMemoCommand(Program& p);

// 貼り替え: the editor replaces memo CurrentMemo, after an undo copy of the old one.
void ReplaceMemoCommand(Program& p);

// や～めた: the editor closes without change.
void CancelEditCommand(Program& p);

}  // namespace kamiba
