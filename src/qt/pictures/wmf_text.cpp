/*
 * Turns a metafile's font and text records into plain structs, and their bytes into QStrings.
 * ReadFontRecord settles a font's character set, putting kSymbolText where the text is in the
 * symbol encoding; that number is what DecodeText and IsLeadByte then take. Both ask CodePageOf,
 * whose null means CP932, so they agree on which sets are read that way. ReadTextRecord checks
 * lengths before it copies, and leaves the bytes undecoded, since the character set belongs to the
 * font.
 */
#include "qt/pictures/wmf_text.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/cp932.h"
#include "common/iconv_converter.h"

namespace kamiba::wmf {

namespace {

// Text of the bytes in a character set of a font.
const char* CodePageOf(int charset) {
    switch (charset) {
        case 0:
            return "CP1252";
        // ReadFontRecord leaves 2 only on the picture fonts SymbolEncoded names; their bytes keep
        // their numbers, 0x4A giving U+004A.
        case 2:
            return "ISO-8859-1";
        case 129:
            return "CP949";
        case 130:
            return "JOHAB";
        case 134:
            return "CP936";
        case 136:
            return "CP950";
        case 161:
            return "CP1253";
        case 162:
            return "CP1254";
        case 163:
            return "CP1258";
        case 177:
            return "CP1255";
        case 178:
            return "CP1256";
        case 186:
            return "CP1257";
        case 204:
            return "CP1251";
        case 222:
            return "CP874";
        case 238:
            return "CP1250";
        case 255:
            return "CP437";
        default:
            return nullptr;  // Shift-JIS, and the default set of a Japanese system: CP932
    }
}

// The symbol encoding from 0x20 on: Greek letters for the Latin ones, mathematical signs, and the
// pieces that big braces, brackets, parentheses and integrals are built of. Codes it leaves
// undefined are spaces.
constexpr char16_t kSymbolCodes[224] = {
    u' ',      u'!',      u'\u2200', u'#',      u'\u2203', u'%',      u'&',      u'\u220B',  // 0x20
    u'(',      u')',      u'\u2217', u'+',      u',',      u'\u2212', u'.',      u'/',
    u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',  // 0x30
    u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
    u'\u2245', u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',  // 0x40
    u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F',
    u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9',  // 0x50
    u'\u039E', u'\u03A8', u'\u0396', u'[',      u'\u2234', u']',      u'\u22A5', u'_',
    u'\u203E', u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',  // 0x60
    u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF',
    u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9',  // 0x70
    u'\u03BE', u'\u03C8', u'\u03B6', u'{',      u'|',      u'}',      u'\u223C', u' ',
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',  // 0x80
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',  // 0x90
    u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',      u' ',
    u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663',  // 0xA0
    u'\u2666', u'\u2665', u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
    u'\u00B0', u'\u00B1', u'\u2033', u'\u2265', u'\u00D7', u'\u221D', u'\u2202', u'\u2022',  // 0xB0
    u'\u00F7', u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0', u'\u23AF', u'\u21B5',
    u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229',  // 0xC0
    u'\u222A', u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209',
    u'\u2220', u'\u2207', u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5',  // 0xD0
    u'\u00AC', u'\u2227', u'\u2228', u'\u21D4', u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3',
    u'\u25CA', u'\u27E8', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211', u'\u239B', u'\u239C',  // 0xE0
    u'\u239D', u'\u23A1', u'\u23A2', u'\u23A3', u'\u23A7', u'\u23A8', u'\u23A9', u'\u23AA',
    u' ',      u'\u27E9', u'\u222B', u'\u2320', u'\u23AE', u'\u2321', u'\u239E', u'\u239F',  // 0xF0
    u'\u23A0', u'\u23A4', u'\u23A5', u'\u23A6', u'\u23AB', u'\u23AC', u'\u23AD', u' ',
};

QString DecodeSymbols(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // A plain char may be signed, and 0xE5 would then index before the table. Unsigned, b -
        // 0x20 runs from 0 to 223: 0x61 gives 65, the small alpha.
        const auto b = static_cast<std::uint8_t>(c);
        out += QChar(b < 0x20 ? char16_t{b} : kSymbolCodes[b - 0x20]);
    }
    return out;
}

// Whether a font's text is in the symbol encoding: the Symbol face, and the symbol character set
// under any face but the picture fonts, whose codes stand for pictures of their own.
bool SymbolEncoded(const QString& face, int charset) {
    // The Symbol face counts whatever its character set says; other faces need set 2.
    if (face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) return true;
    if (charset != 2) return false;
    for (const char* own : {"Wingdings", "Webdings", "Marlett", "Zapf Dingbats", "ZapfDingbats", "MT Extra"})
        if (face.startsWith(QLatin1String(own), Qt::CaseInsensitive)) return false;
    return true;
}

}  // namespace

QString DecodeText(const QByteArray& bytes, int charset) {
    // Caught first, because CodePageOf answers null for kSymbolText, which would be taken for
    // CP932.
    if (charset == kSymbolText) return DecodeSymbols(bytes);
    const std::string_view in(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const char* codePage = CodePageOf(charset);
    if (!codePage) return QString::fromStdString(DecodeCp932(in));
    IconvConverter converter("UTF-8", codePage);
    // Without a converter for the code page, Latin-1 still gives one character for each byte
    // instead of no text.
    if (!converter.ok()) return QString::fromLatin1(bytes);
    // A byte the code page does not know stands as a replacement character.
    return QString::fromStdString(converter.ToUtf8Replacing(in));
}

bool IsLeadByte(std::uint8_t b, int charset) {
    if (charset == kSymbolText) return false;
    if (!CodePageOf(charset)) return IsCp932LeadByte(b);
    // These are the sets CodePageOf gives Korean and Chinese code pages. In set 134, 0xB0 begins a
    // pair and 0x41 stands alone.
    if (charset == 129 || charset == 134 || charset == 136 || charset == 130) return b >= 0x81 && b <= 0xFE;
    return false;
}

Font ReadFontRecord(const Record& r) {
    Font f;
    f.height = r.S(0);
    f.width = r.S(1);
    f.escapement = r.S(2);
    f.weight = r.S(4);
    // Five words end at byte 10, and eight single bytes lead from there to the face name at 18. A
    // shorter record keeps the defaults of Font, whose character set 1 reads as CP932.
    const std::uint8_t* b = r.From(10);
    if (b && r.SizeFrom(10) >= 8) {
        f.italic = b[0] != 0;
        f.underline = b[1] != 0;
        f.strike = b[2] != 0;
        f.charset = b[3];
        f.pitchFamily = b[7];
    }
    if (const std::uint8_t* face = r.From(18)) {
        // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first,
        // so it needs no terminator.
        const std::size_t max = std::min<std::size_t>(r.SizeFrom(18), 32);
        std::size_t len = 0;
        while (len < max && face[len] != 0) ++len;
        f.face =
            QString::fromStdString(DecodeCp932(std::string_view(reinterpret_cast<const char*>(face), len)));
    }
    // Comes last, as it needs both the face and the character set. No single byte can hold 0x100,
    // so the mark cannot clash with a set from a file.
    if (SymbolEncoded(f.face, f.charset)) f.charset = kSymbolText;
    return f;
}

std::optional<TextRecord> ReadTextRecord(const Record& r) {
    TextRecord t;
    if (r.function == kTextOut) {
        const std::size_t n = r.W(0);
        // The text is padded to whole words and the point follows it, y first. With n = 5 it takes
        // 3 words, so y is word 4, x is word 5, and the record needs 6 words.
        const std::size_t words = (n + 1) / 2;
        if (1 + words + 2 > r.Words()) return std::nullopt;
        t.bytes = QByteArray(reinterpret_cast<const char*>(r.p + 2), static_cast<qsizetype>(n));
        t.y = r.S(1 + words);
        t.x = r.S(2 + words);
        return t;
    }
    t.y = r.S(0);
    t.x = r.S(1);
    const int count = r.S(2);
    t.options = r.W(3);
    std::size_t at = 4;
    if ((t.options & (kTextOpaque | kTextClipped)) && r.Words() >= 8) {
        t.box = QRect(QPoint(r.S(4), r.S(5)), QPoint(r.S(6), r.S(7)));
        at = 8;
    }
    // A record without text is still valid, and its rectangle is kept. The count is signed, so a
    // negative one also ends here, before the cast to an unsigned size.
    if (count <= 0) return t;
    // The options promise a rectangle the record is too short for, so the start of the text is
    // unknown.
    if (!t.box && (t.options & (kTextOpaque | kTextClipped))) return std::nullopt;
    const auto n = static_cast<std::size_t>(count);
    if (2 * at + n > r.bytes) return std::nullopt;
    t.bytes = QByteArray(reinterpret_cast<const char*>(r.p + 2 * at), static_cast<qsizetype>(n));
    // Advances follow the padded text, one for each byte, not each character. With a rectangle and
    // n = 3, the text starts at byte 16 and the advances fill words 10 to 12. If they do not fit,
    // dx stays empty and the text is kept.
    const std::size_t dxAt = at + (n + 1) / 2;
    if (dxAt + n <= r.Words()) {
        t.dx.reserve(n);
        for (std::size_t i = 0; i < n; ++i) t.dx.push_back(r.S(dxAt + i));
    }
    return t;
}

}  // namespace kamiba::wmf
