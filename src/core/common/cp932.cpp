#include "common/cp932.h"

#include <iconv.h>

#include <cerrno>

#include "common/text.h"

namespace kamiba {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One conversion descriptor per direction and thread, opened on first use: opening loads a gconv
// module, which is far dearer than a conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts from the start of in; returns the error (0 when all of in was converted) and leaves in
    // at the first byte not converted.
    int Run(std::string_view& in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A fixed buffer, not a resized string: a garbage file stops the conversion at every byte, and
        // growing the string each time would cost its whole size per stop.
        char buffer[4096];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t src_left = in.size();
            char* dst = buffer;
            std::size_t dst_left = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            const int err = r == static_cast<std::size_t>(-1) ? errno : 0;
            out.append(buffer, sizeof buffer - dst_left);
            in.remove_prefix(in.size() - src_left);
            if (err != E2BIG) return err;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

Converter& Decoder() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& Encoder() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

// What the decoder makes of bytes when iconv is missing: ASCII stands, every other byte is unknown.
std::string DecodeAsciiOnly(std::string_view bytes) {
    std::string out;
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) < 0x80) {
            out.push_back(b);
        } else {
            out.append(kReplacement);
        }
    }
    return out;
}

// Appends the CP932 form of text when every character has one that decodes back to the same
// character. iconv's CP932 table also maps some look-alikes one way (¥ to 0x5C, 〜 U+301C to 0x81 0x60),
// which would silently change the text when it is read back, so only exact round trips count.
bool EncodeExact(std::string_view text, std::string& out) {
    Converter& enc = Encoder();
    if (!enc.ok()) {
        for (char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        }
        out.append(text);
        return true;
    }
    std::string bytes;
    std::string_view in = text;
    if (enc.Run(in, bytes) != 0 || DecodeCp932(bytes) != text) return false;
    out.append(bytes);
    return true;
}

}  // namespace

std::string DecodeCp932(std::string_view bytes) {
    Converter& dec = Decoder();
    if (!dec.ok()) return DecodeAsciiOnly(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 4);
    std::string_view in = bytes;
    while (!in.empty()) {
        const int err = dec.Run(in, out);
        if (err == 0) break;
        out.append(kReplacement);
        if (err == EINVAL) break;  // a lead byte with nothing after it
        // Skipping only the bad byte lets a following ASCII or lead byte start afresh.
        in.remove_prefix(1);
    }
    return out;
}

Cp932Encoding EncodeCp932(std::string_view utf8) {
    Cp932Encoding result;
    if (EncodeExact(utf8, result.bytes)) return result;
    // Blocks that convert whole go at once; only a block with a character that does not goes character
    // by character, so one stray character costs little in a long file.
    constexpr std::size_t kBlockChars = 256;
    result.complete = true;
    for (std::size_t off = 0; off < utf8.size();) {
        std::size_t end = off;
        for (std::size_t i = 0; i < kBlockChars && end < utf8.size(); ++i) end += CharSize(utf8, end);
        const std::string_view block = utf8.substr(off, end - off);
        if (!EncodeExact(block, result.bytes)) {
            for (std::size_t c = 0; c < block.size();) {
                const std::size_t n = CharSize(block, c);
                if (!EncodeExact(block.substr(c, n), result.bytes)) result.complete = false;
                c += n;
            }
        }
        off = end;
    }
    return result;
}

bool FitsCp932(std::string_view utf8) {
    std::string bytes;
    return EncodeExact(utf8, bytes);
}

}  // namespace kamiba
