#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "qt/pictures/wmf_records.h"

// The text of metafiles: the character sets of fonts, and the font and text records.
namespace kamiba::wmf {

// The character set the player gives a font whose text is in the symbol encoding; no file's byte.
inline constexpr int kSymbolText = 0x100;

struct Font {
    int height = 0, width = 0, escapement = 0, weight = 400;
    bool italic = false, underline = false, strike = false;
    int charset = 1;
    int pitchFamily = 0;
    QString face;

    bool operator==(const Font&) const = default;
};

// A font record: sizes, weight, styles, character set, pitch and family, and the face name.
Font ReadFontRecord(const Record& r);

// A text record's parts: the reference point, the bytes, each byte's advance when the record gives
// them, and the rectangle ExtTextOut clips to or fills (logical units) when its options name one.
struct TextRecord {
    int x = 0, y = 0;
    QByteArray bytes;
    std::vector<int> dx;
    std::optional<QRect> box;
    std::uint16_t options = 0;
};

// ExtTextOut's options: the rectangle is filled with the background colour, the text is clipped to it.
inline constexpr std::uint16_t kTextOpaque = 0x0002;
inline constexpr std::uint16_t kTextClipped = 0x0004;

std::optional<TextRecord> ReadTextRecord(const Record& r);

// Text of the bytes in a font's character set.
QString DecodeText(const QByteArray& bytes, int charset);

// Whether b begins a two-byte character in the character set.
bool IsLeadByte(std::uint8_t b, int charset);

}  // namespace kamiba::wmf
