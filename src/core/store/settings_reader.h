#pragma once

#include <string_view>
#include <vector>

#include "store/memo.h"

// Reading the settings file: its records, one memo each, and what the file's state says about
// writing it back.
namespace kamiba {

struct ParsedSettings {
    std::vector<MemoFields> memos;  // the records read completely, tags "0", "1", ... in order
    bool stoppedAtError = false;    // reading ended at a read error before the end of the file
    // Writing the memos back would change bytes that no edit changed: the file was read as UTF-8
    // without a byte-order mark, held bytes that are no character of its encoding, or was too big to
    // read whole. The old file is then kept as a backup before the first save.
    bool inexact = false;
    // The file ends inside a record (no line end after its last values): cut short while written.
    bool cut = false;
    // Some bytes are no character of the file's encoding.
    bool undecodable = false;
    // The file is there but could not be read at all.
    bool unread = false;
};

// Reads the values of a settings file; every memo starts as a copy of fresh (a new memo window).
// The file's encoding is found as DecodeSettingsText finds it (store/settings_charset.h): UTF-8 with
// a byte-order mark, UTF-8 from a Linux text editor, else CP932. Blank lines or spaces after the last
// record are no error. A memo with macro execution on gets its text into
// Label2 only and its colours into Label2 too (recorded).
ParsedSettings ParseSettings(std::string_view bytes, const MemoFields& fresh);

}  // namespace kamiba
