/*
 * Wraps one iconv descriptor, opened by the constructor and closed by the destructor, for short
 * conversions and for whole texts. The three conversions share that descriptor and its shift
 * state, so calls must not overlap. When the open failed, each returns an empty result.
 */
#include "common/iconv_converter.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace kamiba {

namespace {

iconv_t Descriptor(void* cd) {
    return static_cast<iconv_t>(cd);
}

bool Failed(std::size_t result) {
    return result == static_cast<std::size_t>(-1);
}

}  // namespace

IconvConverter::IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

IconvConverter::~IconvConverter() {
    if (ok()) iconv_close(Descriptor(cd_));
}

bool IconvConverter::ok() const {
    return Descriptor(cd_) != reinterpret_cast<iconv_t>(-1);
}

std::string IconvConverter::ConvertShort(std::string_view in) {
    if (!ok()) return {};
    iconv(Descriptor(cd_), nullptr, nullptr, nullptr, nullptr);
    char buffer[kShortResult];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    if (Failed(iconv(Descriptor(cd_), &src, &srcLeft, &dst, &dstLeft)) || srcLeft != 0) return {};
    // Writes any closing shift sequence, which must also fit in the 16 bytes.
    if (Failed(iconv(Descriptor(cd_), nullptr, nullptr, &dst, &dstLeft))) return {};
    return std::string(buffer, sizeof buffer - dstLeft);
}

std::size_t IconvConverter::ConvertShortStateless(std::string_view in, char* out) {
    if (!ok()) return 0;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out;
    std::size_t dstLeft = kShortResult;
    // A failure may leave converted bytes in out; only the returned 0 tells.
    if (Failed(iconv(Descriptor(cd_), &src, &srcLeft, &dst, &dstLeft)) || srcLeft != 0) {
        iconv(Descriptor(cd_), nullptr, nullptr, nullptr, nullptr);
        return 0;
    }
    return kShortResult - dstLeft;
}

std::string IconvConverter::ToUtf8Replacing(std::string_view in) {
    if (!ok()) return {};
    iconv(Descriptor(cd_), nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // On failure iconv has moved src and dst past what it converted, so src stands at the
        // offending byte.
        if (!Failed(iconv(Descriptor(cd_), &src, &srcLeft, &dst, &dstLeft))) break;
        if (errno == E2BIG || dstLeft < 3) break;
        // Skips one byte only: a sequence cut off at the end becomes one U+FFFD per remaining
        // byte.
        ++src;
        --srcLeft;
        std::memcpy(dst, "\xEF\xBF\xBD", 3);
        dst += 3;
        dstLeft -= 3;
    }
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace kamiba
