#pragma once

#include <string>
#include <string_view>

// The settings file's code page: Windows code page 932 (glibc iconv "CP932", not "SHIFT_JIS",
// which maps ～, － and the NEC/IBM extensions differently).
namespace kamiba {

// UTF-8 text of CP932 bytes. Never fails: an invalid byte, or a lone lead byte at the end, becomes U+FFFD.
std::string DecodeCp932(std::string_view bytes);

struct Cp932Encoding {
    std::string bytes;     // the CP932 bytes; characters without a CP932 form are left out
    bool complete = true;  // false when some character had no CP932 form
};

// CP932 bytes of UTF-8 text.
Cp932Encoding EncodeCp932(std::string_view utf8);

// Whether every character of the UTF-8 text has a CP932 form.
bool FitsCp932(std::string_view utf8);

}  // namespace kamiba
