#include "store/settings_charset.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "common/cp932.h"
#include "common/text.h"
#include "store/record_fields.h"

namespace kamiba {

EncodedFile EncodeSettings(const std::vector<const MemoFields*>& memos) {
    std::size_t estimate = 0;
    for (const MemoFields* m : memos) {
        if (m == nullptr || !m->InUse()) continue;
        estimate += 96 + m->label1.tag.size() + m->label1.caption.size() + m->label2.caption.size() +
                    m->label1.font.name.size() + m->image1.tag.size();
    }
    EncodedFile file;
    file.bytes.reserve(estimate);
    bool fits = true;
    for (const MemoFields* m : memos) {
        if (m == nullptr || !m->InUse()) continue;
        if (!AppendRecord(file.bytes, *m, true)) {
            fits = false;
            break;
        }
    }
    if (fits && ReadsBackAsCp932(file.bytes)) return file;
    // Some character has no CP932 form: rather than lose it, the whole file goes out as UTF-8.
    file.utf8 = true;
    file.bytes.clear();
    file.bytes.append(kUtf8Bom);
    for (const MemoFields* m : memos) {
        if (m != nullptr && m->InUse()) AppendRecord(file.bytes, *m, false);
    }
    return file;
}

bool LooksLikeUtf8(std::string_view bytes) {
    // ASCII eight bytes at a time, up to the first byte that is not.
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i < bytes.size() && IsValidUtf8(bytes.substr(i));
}

SettingsText DecodeSettingsText(std::string_view bytes, std::string& decoded) {
    SettingsText result;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        result.text = bytes.substr(kUtf8Bom.size());
        // Bytes that are no UTF-8 stay as they are, but the editor would show and write them otherwise.
        result.inexact = !IsValidUtf8(result.text);
        result.undecodable = result.inexact;
    } else if (LooksLikeUtf8(bytes)) {
        // Written by a Linux text editor; the first save writes it in the file's own encoding.
        result.text = bytes;
        result.inexact = true;
    } else {
        Cp932Decoding d = DecodeCp932Checked(bytes);
        decoded = std::move(d.text);
        result.text = decoded;
        result.inexact = !d.exact;
        result.undecodable = !d.exact;
    }
    return result;
}

}  // namespace kamiba
