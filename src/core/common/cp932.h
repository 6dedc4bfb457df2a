#pragma once

#include <string>
#include <string_view>

// The settings file's code page: Windows code page 932 (glibc iconv "CP932", not "SHIFT_JIS",
// which maps ～, － and the NEC/IBM extensions differently). Both directions use tables built once,
// from iconv, at first use.
//
// Reading never loses a byte: the single bytes the code page leaves undefined read as the characters
// Windows gives them (0x80 as U+0080, 0xA0 as U+F8F0, 0xFD to 0xFF as U+F8F1 to U+F8F3), and a lead
// byte without a valid second byte reads as a private-use character U+F700 + byte, so that writing
// the text again gives the same bytes. Only the duplicate codes of the NEC and IBM extensions come
// back in the one form that writing picks.
namespace kamiba {

// Whether a byte begins a two-byte character: 0x81 to 0x9F and 0xE0 to 0xFC. A lead byte at the end of
// the bytes, or before a byte that cannot follow it, stands alone.
constexpr bool IsCp932LeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

struct Cp932Decoding {
    std::string text;   // UTF-8
    bool exact = true;  // false when some lead byte had no valid second byte (kept as U+F700 + byte)
};

// Builds the tables now (they take a few milliseconds), for a thread that gets them ready while the
// program starts. Safe to call from any thread, and more than once.
void PrepareCp932Tables();

// UTF-8 text of CP932 bytes. Never fails.
Cp932Decoding DecodeCp932Checked(std::string_view bytes);
std::string DecodeCp932(std::string_view bytes);

struct Cp932Encoding {
    std::string bytes;     // the CP932 bytes; characters without a CP932 form are left out
    bool complete = true;  // false when some character had no CP932 form
};

// CP932 bytes of UTF-8 text. Besides the exact forms, a few characters that Linux input methods type
// are written as the code Windows reads as their look-alike: 〜 U+301C, − U+2212, — U+2014, ‖ U+2016,
// ¢, £ and ¬ (they read back as ～, －, ―, ∥, ￠, ￡, ￢). Invalid UTF-8 has no form.
Cp932Encoding EncodeCp932(std::string_view utf8);

// Appends the CP932 bytes of utf8 to out; stops at the first character without a form and returns
// false (out then holds the bytes up to it).
bool AppendCp932(std::string_view utf8, std::string& out);

// Whether every character of the UTF-8 text has a CP932 form.
bool FitsCp932(std::string_view utf8);

// Whether bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace kamiba
