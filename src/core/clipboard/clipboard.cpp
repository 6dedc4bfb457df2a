// Copying memo text to the clipboard and pasting clipboard text into memos.
#include "clipboard/clipboard.h"

#include <string>

#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

// The text the clipboard holds, ready to enter a memo: the settings file cannot hold a double quote
// inside a text. A clipboard without text gives the empty text.
std::string IncomingClipboardText(Program& p) {
    return ReplaceDoubleQuotes(p.platform.ClipboardText());
}

// The shown text follows a change of the shown label at once; a change of a macro memo's source
// shows at the next macro refresh.
void ShowIncomingText(Memo& m) {
    if (!MacroOn(m)) ShowMemoParts(m, MemoPart::Text);
}

}  // namespace

void CopyMemoTextCommand(Program& p) {
    const Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    p.platform.SetClipboardText(m->label1.caption);
    SaveAllMemos(p);
}

void AppendCopyMemoTextCommand(Program& p) {
    const Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    p.platform.SetClipboardText(p.platform.ClipboardText() + m->label1.caption);
    SaveAllMemos(p);
}

void PasteMemoTextCommand(Program& p) {
    if (!CurrentMemoInUse(p)) return;
    PushUndoCopy(p);
    Memo& m = *CurrentMemoInUse(p);
    IncomingText(m) = IncomingClipboardText(p);
    ShowIncomingText(m);
    SaveAllMemos(p);
}

void AppendPasteMemoTextCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    IncomingText(*m) += IncomingClipboardText(p);
    ShowIncomingText(*m);
    SaveAllMemos(p);
}

}  // namespace kamiba
