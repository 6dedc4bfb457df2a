/*
 * Lays out short texts in several requested fonts and checks that Qt finds a font with a real
 * glyph for each, so that no empty boxes are drawn.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "qt/desktop/fonts.h"
#include "qt/windows/convert.h"

namespace kamiba {
namespace {

struct Drawn {
    QString family;
    bool missing = false;  // drawn as the empty box of a font without the character
};

// Which font draws the text, once Qt has fallen back past the requested family.
Drawn DrawnWith(const QFont& font, const QString& text) {
    // glyphRuns() has nothing to give until a line has been laid out, hence the layout with a
    // single line.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn drawn;
    // Text split over several fonts gives several runs: the last one names the family, while one
    // missing glyph in any run marks the whole text. Glyph 0 is the font's box for unknown
    // characters.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        drawn.family = run.rawFont().familyName();
        for (const quint32 glyph : run.glyphIndexes()) drawn.missing = drawn.missing || glyph == 0;
    }
    return drawn;
}

TEST(QtFallbackFontTest, HangulRareKanjiAndEmojiAreDrawnFromTheFallbackFonts) {
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {{"Hangul", "한글"},
                        {"RareKanji", "𠮷"},
                        {"Emoji", "😀"},
                        {"EmojiBeyondDejaVu", "🍣"},
                        {"Kana", "かな"}};
    for (const char* family : {"IPAGothic", "IPAMincho", "ＭＳ Ｐゴシック"}) {
        MemoFont memoFont;
        memoFont.name = family;
        memoFont.size = 12;
        const QFont font = ToQFont(memoFont);
        for (const Row& row : rows) {
            const Drawn drawn = DrawnWith(font, QString::fromUtf8(row.text));
            // An empty family means no run came back, and then missing would still be false.
            EXPECT_FALSE(drawn.family.isEmpty()) << family << " " << row.name;
            EXPECT_FALSE(drawn.missing)
                << family << " " << row.name << " drawn with " << drawn.family.toStdString();
        }
    }
}

}  // namespace
}  // namespace kamiba
