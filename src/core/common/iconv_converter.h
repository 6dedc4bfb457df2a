#pragma once

#include <string>
#include <string_view>

// A conversion between two encodings by glibc's iconv, named as iconv names them ("UTF-8", "CP932").
namespace kamiba {

class IconvConverter {
public:
    IconvConverter(const char* to, const char* from);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // Whether iconv knows both encodings; a converter that does not converts nothing.
    bool ok() const;

    // A short input (a character or two) converted whole, or an empty result when some byte of it has
    // no conversion or the result is longer than kShortResult bytes.
    static constexpr std::size_t kShortResult = 16;
    std::string ConvertShort(std::string_view in);
    // The same into out (kShortResult bytes), for an encoding without shift states read many times
    // in a row: no reset before and no flush after, the state reset only after a failure. The
    // bytes written, or nothing.
    std::size_t ConvertShortStateless(std::string_view in, char* out);

    // The input converted to UTF-8: a byte that has no conversion becomes U+FFFD, and the conversion
    // goes on after it. The result takes at most four bytes for each byte of the input.
    std::string ToUtf8Replacing(std::string_view in);

private:
    void* cd_;
};

}  // namespace kamiba
