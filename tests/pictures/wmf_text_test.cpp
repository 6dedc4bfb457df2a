// The metafile player's text: character sets, alignment, faces and their widths, and the size of a
// picture of text alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "pictures/picture_corpus.h"
#include "pictures/picture_test_helpers.h"
#include "qt/pictures/bitmap_reader.h"
#include "qt/pictures/pictures.h"
#include "qt/pictures/wmf_player.h"

#ifdef KAMIBA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kamiba {
namespace {

using namespace corpus;

// A font record: height and average width in logical units, character set, face name, weight.
QByteArray FontRecord(int height, int charset, const QByteArray& face, int width = 0, int weight = 400) {
    QByteArray b;
    Put16(b, height);
    Put16(b, width);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, weight);
    b.append('\0').append('\0').append('\0').append(static_cast<char>(charset));
    b.append('\0').append('\0').append('\0').append('\0');
    b.append(face.leftJustified(32, '\0'));
    return b;
}

// The leftmost and rightmost columns holding a pixel of the colour, or (-1, -1).
std::pair<int, int> ColumnsOf(const QImage& img, QColor c) {
    int lo = -1, hi = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (At(img, x, y) == c) {
                if (lo < 0) lo = x;
                hi = x;
                break;
            }
    return {lo, hi};
}

TEST(MetafilePlayer, TextIsWrittenInItsCharacterSetAlignedAndOnItsBackground) {
    const std::string sjis = EncodeCp932("日本").bytes;
    auto textRecord = [&](int x, int y, int options) {
        QByteArray b;
        Put16(b, y);
        Put16(b, x);
        Put16(b, static_cast<int>(sjis.size()));
        Put16(b, options);
        if (options) {
            Put16(b, 100);
            Put16(b, 600);
            Put16(b, 900);
            Put16(b, 900);
        }
        b.append(sjis.data(), static_cast<qsizetype>(sjis.size()));
        return b;
    };
    auto draw = [&](int align, int options) {
        return Draw([&](Metafile& m) {
            m.Raw(kCreateFontIndirect, FontRecord(-200, 128, "IPAGothic")).Rec(kSelectObject, {0});
            m.Rec(kSetTextColor, {Lo(kBlue), Hi(kBlue)});
            m.Rec(kSetBkColor, {Lo(kGreen), Hi(kGreen)});
            m.Rec(kSetBkMode, {1});
            m.Rec(kSetTextAlign, {align});
            m.Raw(kExtTextOut, textRecord(500, 500, options));
        });
    };
    // Left aligned text starts at the reference point; right aligned text ends there.
    const auto [leftLo, leftHi] = ColumnsOf(draw(0, 0), QColor(kBlue));
    EXPECT_GE(leftLo, 49);
    EXPECT_GT(leftHi, 60);
    const auto [rightLo, rightHi] = ColumnsOf(draw(2, 0), QColor(kBlue));
    EXPECT_LT(rightLo, 40);
    EXPECT_LE(rightHi, 51);
    const auto [centreLo, centreHi] = ColumnsOf(draw(6, 0), QColor(kBlue));
    EXPECT_LT(centreLo, 50);
    EXPECT_GT(centreHi, 50);
    // An opaque rectangle takes the background colour.
    const QImage opaque = draw(0, 2);
    EXPECT_EQ(At(opaque, 15, 65), QColor(kGreen));
    EXPECT_EQ(At(opaque, 5, 65), kClear);

    // TextOut writes the same text from its own record layout.
    QByteArray out;
    Put16(out, static_cast<int>(sjis.size()));
    out.append(sjis.data(), static_cast<qsizetype>(sjis.size()));
    Put16(out, 500);
    Put16(out, 500);
    const QImage textOut = Draw([&](Metafile& m) {
        m.Raw(kCreateFontIndirect, FontRecord(-200, 128, "IPAGothic")).Rec(kSelectObject, {0});
        m.Rec(kSetTextColor, {Lo(kBlue), Hi(kBlue)});
        m.Raw(kTextOut, out);
    });
    EXPECT_EQ(ColumnsOf(textOut, QColor(kBlue)), ColumnsOf(draw(0, 0), QColor(kBlue)));
}

// The box of the pixels at least half covered, or a null rectangle.
QRect InkBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) >= 128) box |= QRect(x, y, 1, 1);
    return box;
}

int InkCount(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) >= 128;
    return n;
}

// The text drawn straight with Qt in this font, on a picture of the size, black on clear.
QImage Written(const QFont& font, const QString& text, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(10, size.height() * 0.7), text);
    return img;
}

QFont PixelFont(const QString& family, double px, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(px * 72 / 96);
    font.setBold(bold);
    return font;
}

// TextOut of bytes at x, y.
QByteArray TextOutRecord(int x, int y, const QByteArray& text) {
    QByteArray b;
    Put16(b, static_cast<int>(text.size()));
    b.append(text);
    if (text.size() % 2) b.append('\0');
    Put16(b, y);
    Put16(b, x);
    return b;
}

// One line of text on a 4000 x 1000 unit picture drawn on 400 x 100 pixels, transparent behind.
QImage DrawLine(const QByteArray& font, const QByteArray& text) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 4000});
    m.Raw(kCreateFontIndirect, font).Rec(kSelectObject, {0});
    m.Rec(kSetBkMode, {1});
    m.Raw(kTextOut, TextOutRecord(100, 200, text));
    return RenderMetafile(m.Placeable(0, 0, 4000, 1000, 1000), 400, 100);
}

// The family fontconfig matches a pattern such as "Tahoma:lang=en" with, or "" without fontconfig.
QString FontconfigMatch(const char* pattern) {
#ifdef KAMIBA_HAVE_FONTCONFIG
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    FcChar8* family = nullptr;
    QString out;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        out = QString::fromUtf8(reinterpret_cast<const char*>(family));
    if (match) FcPatternDestroy(match);
    return out;
#else
    (void)pattern;
    return {};
#endif
}

TEST(MetafilePlayer, FacesAreDrawnWithTheFamilyOfTheirWidths) {
    struct Row {
        const char* name;
        const char* face;  // UTF-8, written in CP932 as Japanese systems write face names
        int charset;
        const char* text;
        const char* family;  // the family the text must be as wide as in
    };
    const Row rows[] = {
        {"Arial", "Arial", 0, "Hello, wide world", "Liberation Sans"},
        {"Helvetica", "Helvetica", 0, "Hello, wide world", "Liberation Sans"},
        {"ArialOfCentralEurope", "Arial CE", 238, "Hello, wide world", "Liberation Sans"},
        {"TimesNewRoman", "Times New Roman", 0, "Hello, wide world", "Liberation Serif"},
        {"Times", "Times", 0, "Hello, wide world", "Liberation Serif"},
        {"CourierNew", "Courier New", 0, "Hello, wide world", "Liberation Mono"},
        {"Courier", "Courier", 0, "Hello, wide world", "Liberation Mono"},
        // Any other face: the family fontconfig gives for it in the language of its character set.
        {"OtherFace", "Tahoma", 0, "illicit little lilies", nullptr},
        {"JapaneseFace", "ＭＳ ゴシック", 128, "Hello, wide world", "IPAGothic"},
        {"JapaneseTextUnderALatinFace", "Arial", 128, "日本語", "IPAGothic"},
    };
    for (const Row& r : rows) {
        const QString family = r.family ? QString::fromUtf8(r.family) : FontconfigMatch("Tahoma:lang=en");
        if (family.isEmpty()) continue;
        const QImage img =
            DrawLine(FontRecord(-300, r.charset, QByteArray::fromStdString(EncodeCp932(r.face).bytes)),
                     QByteArray::fromStdString(EncodeCp932(r.text).bytes));
        const QRect got = InkBox(img);
        const QRect want = InkBox(Written(PixelFont(family, 30), QString::fromUtf8(r.text), img.size()));
        ASSERT_FALSE(got.isNull()) << r.name;
        EXPECT_NEAR(got.width(), want.width(), 3) << r.name;
        EXPECT_NEAR(got.height(), want.height(), 3) << r.name;
    }
}

// The ink of both pictures, each cut to its own box, differs in fewer than this share of the pixels.
double InkMismatch(const QImage& a, const QImage& b) {
    const QRect ba = InkBox(a), bb = InkBox(b);
    if (ba.isNull() || bb.isNull() || std::abs(ba.width() - bb.width()) > 1 ||
        std::abs(ba.height() - bb.height()) > 1)
        return 1;
    int differ = 0, ink = 0;
    for (int y = 0; y < std::min(ba.height(), bb.height()); ++y)
        for (int x = 0; x < std::min(ba.width(), bb.width()); ++x) {
            const bool ia = qAlpha(a.pixel(ba.left() + x, ba.top() + y)) >= 128;
            const bool ib = qAlpha(b.pixel(bb.left() + x, bb.top() + y)) >= 128;
            differ += ia != ib;
            ink += ia || ib;
        }
    return ink == 0 ? 1 : static_cast<double>(differ) / ink;
}

TEST(MetafilePlayer, SymbolTextIsReadInTheSymbolEncoding) {
    struct Row {
        const char* name;
        int charset;
        const char* face;
        QByteArray bytes;
        const char* text;  // what the bytes stand for
    };
    const Row rows[] = {
        {"GreekLetters", 2, "Symbol", "Dyrabp", "Δψραβπ"},
        {"Signs", 2, "Symbol", "\xb6\xa5\xb3\xb9\xce\xe5\xf2\xd6", "∂∞≥≠∈∑∫√"},
        {"BracePieces", 2, "Symbol", "\xec\xed\xee\xef\xfc\xfd\xfe", "⎧⎨⎩⎪⎫⎬⎭"},
        {"BracketAndParenthesisPieces", 2, "Symbol", "\xe6\xe7\xe8\xe9\xea\xeb\xf6\xf9", "⎛⎜⎝⎡⎢⎣⎞⎤"},
        {"IntegralPieces", 2, "Symbol", "\xf3\xf4\xf5", "⌠⎮⌡"},
        {"SymbolFaceInAnotherCharacterSet", 0, "Symbol", "abg", "αβγ"},
        {"SymbolCharacterSetUnderAnotherFace", 2, "Euclid Symbol", "abg", "αβγ"},
    };
    for (const Row& r : rows) {
        const QImage img = DrawLine(FontRecord(-300, r.charset, r.face), r.bytes);
        const QImage want =
            Written(PixelFont(QStringLiteral("DejaVu Serif"), 30), QString::fromUtf8(r.text), img.size());
        EXPECT_LT(InkMismatch(img, want), 0.1) << r.name;
    }
}

TEST(MetafilePlayer, AWideFontIsStretchedFromTheFamilyItIsDrawnWithAndKeepsItsWeight) {
    // A chart title as a word processor wrote it: a cell 3478 units high, characters 1345 units wide
    // on average, bold Arial. Arial's cell is 2288/2048 of its em and bold Arial's average width
    // 983/2048 of it, so the letters are drawn at 0.9 of their own width.
    const double em = 3478.0 * 2048 / 2288;
    const double stretch = 1345 / (em * 983 / 2048);
    // 20 units a pixel.
    auto draw = [](int weight) {
        Metafile m;
        m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {5000, 20000});
        m.Raw(kCreateFontIndirect, FontRecord(3478, 0, "Arial", 1345, weight)).Rec(kSelectObject, {0});
        m.Rec(kSetBkMode, {1});
        m.Raw(kTextOut, TextOutRecord(200, 400, "TITLE"));
        return RenderMetafile(m.Placeable(0, 0, 20000, 5000, 1000), 1000, 250);
    };
    const QImage bold = draw(700);
    const QImage plain = draw(400);
    const QImage unstretched = Written(PixelFont(QStringLiteral("Liberation Sans"), em / 20, true),
                                       QStringLiteral("TITLE"), bold.size());
    EXPECT_NEAR(InkBox(bold).width(), InkBox(unstretched).width() * stretch, 4);
    EXPECT_NEAR(InkBox(bold).height(), InkBox(unstretched).height(), 3);
    EXPECT_GT(InkCount(bold), InkCount(plain) * 1.2);

    // Bold stays bold at a size Qt draws as outlines, also in a family without a bold face.
    for (const char* face : {"Arial", "ＭＳ ゴシック"}) {
        auto ink = [&](int weight) {
            const QByteArray name = QByteArray::fromStdString(EncodeCp932(face).bytes);
            return InkCount(DrawLine(FontRecord(-800, 128, name, 0, weight), "Title"));
        };
        EXPECT_GT(ink(700), ink(400) * 1.2) << face;
    }
}

TEST(MetafilePlayer, AMetafileOfTextAloneIsAsLargeAsItsText) {
    const QByteArray text = "Hg fill";
    struct Row {
        const char* name;
        std::function<void(Metafile&)> setup;
        int x, y;
    };
    const Row rows[] = {
        {"TopLeft", [](Metafile&) {}, 300, 200},
        {"BaselineCentre", [](Metafile& m) { m.Rec(kSetTextAlign, {24 | 6}); }, 3000, -500},
        // Twips, y upwards: the text hangs below its reference point all the same.
        {"TwipsUpwards", [](Metafile& m) { m.Rec(kSetMapMode, {kMmTwips}); }, 100, 5000},
    };
    const QFont font = PixelFont(QStringLiteral("Liberation Sans"), 24);  // 360 twips at 15 twips a pixel
    const QFontMetricsF metrics(font);
    for (const Row& r : rows) {
        Metafile m;
        r.setup(m);
        m.Raw(kCreateFontIndirect, FontRecord(-360, 0, "Arial")).Rec(kSelectObject, {0});
        m.Rec(kSetBkMode, {1});
        m.Raw(kTextOut, TextOutRecord(r.x, r.y, text));
        const QByteArray bytes = m.Plain();
        const std::optional<QSizeF> size = MetafileSizeTwips(bytes);
        ASSERT_TRUE(size) << r.name;
        EXPECT_NEAR(size->width(), metrics.horizontalAdvance(QString::fromLatin1(text)) * 15, 30) << r.name;
        EXPECT_NEAR(size->height(), metrics.height() * 15, 30) << r.name;
        // Drawn at a pixel for 15 twips, the text fills the picture.
        const QImage img = RenderMetafile(bytes, static_cast<int>(size->width() / 15),
                                          static_cast<int>(size->height() / 15));
        const QRect ink = InkBox(img);
        ASSERT_FALSE(ink.isNull()) << r.name;
        EXPECT_LE(ink.left(), 4) << r.name;
        EXPECT_GE(ink.right(), img.width() - 5) << r.name;
        EXPECT_LE(ink.top(), 6) << r.name;
        EXPECT_GE(ink.bottom(), img.height() - 6) << r.name;
    }
}

}  // namespace
}  // namespace kamiba
