// FormatValue with any pattern for a date, a number and a text: no crash, UTF-8 in, UTF-8 out.
#include <cstring>

#include "common/cp932.h"
#include "common/format_value.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kamiba;
    if (size < 10) return 0;
    // The first bytes choose the values; the rest splits into a text and a pattern.
    std::int64_t number = 0;
    std::memcpy(&number, data, sizeof number);
    DateTime when;
    when.date = std::chrono::year{1800 + data[8] * 2} / std::chrono::month{1u + data[9] % 12u} /
                std::chrono::day{1u + static_cast<unsigned>(data[8] ^ data[9]) % 28u};
    when.hour = data[8] % 24;
    when.minute = data[9] % 60;
    when.second = (data[8] + data[9]) % 60;
    const std::string_view rest = fuzz::Text(data + 10, size - 10);
    const std::size_t cut = rest.find('\0');
    const std::string_view text = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
    const std::string_view pattern = cut == std::string_view::npos ? rest : rest.substr(cut + 1);

    const bool utf8 = IsValidUtf8(pattern) && IsValidUtf8(text);
    const std::string outs[] = {FormatValue(when, pattern), FormatValue(number, pattern),
                                FormatValue(text, pattern)};
    for (const std::string& out : outs) {
        fuzz::Check(!utf8 || IsValidUtf8(out), "UTF-8 in gives UTF-8 out");
        fuzz::Check(out.size() < 64 * (pattern.size() + text.size() + 32), "the output stays bounded");
    }
    return 0;
}
