#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/memo.h"

// Which bytes the settings file is in: CP932, as the old program wrote it, or UTF-8 with a byte-order
// mark when some character has no CP932 form. The whole file is written here, and a file read is
// turned into its characters here.
namespace kamiba {

struct EncodedFile {
    std::string bytes;
    bool utf8 = false;  // some character had no CP932 form: the file is UTF-8 with a byte-order mark
};

// Whether bytes without a byte-order mark are read as UTF-8: well-formed and not plain ASCII.
bool LooksLikeUtf8(std::string_view bytes);

// Whether a file of CP932 records can go out as it is. CP932 bytes that happen to be well-formed
// UTF-8 (half-width katakana can be) would be read back as UTF-8; such a file goes out as UTF-8 with
// its mark instead.
inline bool ReadsBackAsCp932(std::string_view cp932) {
    return !LooksLikeUtf8(cp932);
}

// The whole file for the memos in slot order; free slots (empty tag) are left out. CP932 when every
// character has a form and the bytes cannot be taken for UTF-8, else UTF-8 with a byte-order mark.
// Option characters 5 and 6 are written from the font's strikethrough and underline, whatever the
// memo's option string holds there.
EncodedFile EncodeSettings(const std::vector<const MemoFields*>& memos);

// The characters of a file read, as UTF-8.
struct SettingsText {
    std::string_view text;  // into the bytes read, or into the decoded text given
    // Writing the characters back would change bytes: read as UTF-8 without a byte-order mark, or
    // some bytes are no character of the file's encoding.
    bool inexact = false;
    bool undecodable = false;  // some bytes are no character of the file's encoding
};

// A byte-order mark makes the file UTF-8; without one, a file that is well-formed UTF-8 and not plain
// ASCII is read as UTF-8 (what a Linux text editor writes), any other as CP932, decoded into decoded.
SettingsText DecodeSettingsText(std::string_view bytes, std::string& decoded);

}  // namespace kamiba
