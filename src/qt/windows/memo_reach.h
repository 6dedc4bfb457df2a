#pragma once

#include <vector>

#include "model/program.h"

// What the tray icon and the bus do to memo windows beyond the core's state: raising them above
// other windows and flashing them so that the eye finds them.
namespace kamiba {

class MemoWidget;

// The widget that shows a memo in use, or none.
MemoWidget* MemoWidgetOf(Program& p, int slot);

// Raises the memo's window above other windows; false when the slot is not in use.
bool RaiseMemo(Program& p, int slot);

// Raises every memo in slot order.
void RaiseAllMemos(Program& p);

// Raises these memos and flashes each twice (its colours inverted and back, twice).
void RaiseAndFlashMemos(Program& p, const std::vector<int>& memos);

// The editor window brought to the front and given the keyboard.
void ActivateEditor(Program& p);

}  // namespace kamiba
