#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/program.h"

// Macro execution of memos. While a memo's option character 3 is "1", its source text is in Label2's
// caption and Label1 shows the expansion; Label2 also holds the colours the memo had when execution was
// switched on, which the settings file stores in place of the shown (perhaps inverted) ones.
namespace kamiba {

// The expansion of text for the memo in slot, with the macros' effects carried out on that memo: colour
// inversion, a beep, the deadline removal. Nothing when a deadline removed the memo, which is then
// never touched again.
std::optional<std::string> ExpandMacros(Program& p, int slot, std::string_view text);

// Re-expands every memo with macro execution on, in slot order, and shows what changed.
void RefreshMacroMemos(Program& p);

// Appends a template and a line break to the editor's text (target "T") or to memo CurrentMemo's text
// ("L": its source text while execution is on, else its shown text), then saves.
void AppendMacroTemplate(Program& p, std::string_view target, std::string_view templateText);

// The template of a menu item of either マクロ submenu at the time now, or nothing for another item.
std::optional<std::string> MacroTemplateOf(MenuItem item, const DateTime& now);

// A template command of either マクロ submenu (the editor's appends to the editor, the pop-up's to the memo).
void MacroTemplateCommand(Program& p, MenuItem item);

// Command マクロ実行: switches macro execution of memo CurrentMemo.
void RunMacroCommand(Program& p);

}  // namespace kamiba
