#include "appearance/dropped_files.h"

#include <algorithm>
#include <array>

#include "common/cp932.h"
#include "common/text.h"
#include "model/memo_set.h"
#include "model/picture.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

// Bytes a UTF-8 sequence with this first byte has, or 0 when it cannot begin one.
std::size_t Utf8SequenceLength(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// The length of bytes without a UTF-8 character cut off at the end, or nothing when the bytes are no
// UTF-8 at all.
std::optional<std::size_t> Utf8Length(std::string_view s) {
    std::size_t off = 0;
    while (off < s.size()) {
        const std::size_t n = CharSize(s, off);
        const auto b = static_cast<unsigned char>(s[off]);
        if (n > 1 || b < 0x80) {
            off += n;
            continue;
        }
        // A sequence that runs past the end is a cut character when all it has are continuation bytes.
        const std::size_t need = Utf8SequenceLength(b);
        if (need == 0 || off + need <= s.size()) return std::nullopt;
        for (std::size_t i = off + 1; i < s.size(); ++i) {
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return std::nullopt;
        }
        return off;
    }
    return off;
}

// The length of CP932 bytes without a lead byte whose second byte was cut off.
std::size_t Cp932Length(std::string_view s) {
    std::size_t off = 0;
    while (off < s.size()) {
        const auto b = static_cast<unsigned char>(s[off]);
        if (!IsCp932LeadByte(b)) {
            ++off;
        } else if (off + 1 < s.size()) {
            off += 2;
        } else {
            return off;
        }
    }
    return off;
}

// Every line end (CR LF, a lone CR or a lone LF) as CR LF, as memo texts hold them.
std::string CrLfLines(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

// A dropped picture that cannot be loaded leaves the memo as it was.
void DropPicture(Program& p, int slot, const std::string& path) {
    Memo& m = SlotMemo(p, slot);
    const MemoImage1 before = m.image1;
    m.image1.tag = path;
    if (!LoadMemoPicture(p, slot)) m.image1 = before;
}

// The file's first bytes become the memo's text; a folder or a file that cannot be read changes nothing.
void LoadTextFileIntoMemo(Program& p, int slot, const std::string& path) {
    const std::optional<std::string> bytes = p.platform.ReadFileStart(path, kDroppedTextBytes);
    if (!bytes) return;
    PushUndoCopy(p);
    Memo& m = SlotMemo(p, slot);
    IncomingText(m) = ReplaceDoubleQuotes(DroppedFileText(*bytes));
    ShowMemoParts(m, MemoPart::Text);
}

}  // namespace

bool IsPictureFileName(std::string_view name) {
    static constexpr std::array<std::string_view, 8> kMarks = {".BMP", ".WMF", ".ICO",  ".RLE",
                                                               ".PNG", ".JPG", ".JPEG", ".GIF"};
    const std::string upper = UpperAscii(name);
    return std::any_of(kMarks.begin(), kMarks.end(),
                       [&](std::string_view mark) { return upper.find(mark) != std::string::npos; });
}

std::string DroppedFileText(std::string_view bytes) {
    std::string_view body = bytes;
    if (body.starts_with(kUtf8Bom)) body.remove_prefix(kUtf8Bom.size());
    if (const std::optional<std::size_t> n = Utf8Length(body)) return CrLfLines(body.substr(0, *n));
    return CrLfLines(DecodeCp932(body.substr(0, Cp932Length(body))));
}

void DropFilesOnMemo(Program& p, int slot, const std::vector<std::string>& paths) {
    if (!p.AcceptDroppedFiles || !SlotInUse(p, slot)) return;
    for (const std::string& path : paths) {
        // Each file of the drop goes to the memo it was dropped on.
        p.CurrentMemo = slot;
        if (IsPictureFileName(path)) {
            DropPicture(p, slot, path);
        } else {
            LoadTextFileIntoMemo(p, slot, path);
        }
    }
    SaveAllMemos(p);
}

}  // namespace kamiba
