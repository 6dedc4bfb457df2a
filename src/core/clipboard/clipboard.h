#pragma once

#include "model/program.h"

// Memo text and the system clipboard (plain text). The copies take the shown text; the pastes write
// where outside text goes (the source text while macro execution is on). All four save.
namespace kamiba {

// コピー: the clipboard holds the shown text of memo CurrentMemo.
void CopyMemoTextCommand(Program& p);

// 追加コピー: the shown text is appended to the clipboard text, with no separator.
void AppendCopyMemoTextCommand(Program& p);

// 貼り付け: a put-back copy of the memo, then its text is replaced by the clipboard text.
void PasteMemoTextCommand(Program& p);

// 追加貼り付け: the clipboard text is appended to the memo text; no put-back copy.
void AppendPasteMemoTextCommand(Program& p);

}  // namespace kamiba
