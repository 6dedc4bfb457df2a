#include "qt/desktop/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>

#include "qt/windows/convert.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"

namespace kamiba {
namespace {

// The dark vertical strokes of a text drawn black on white in a font, counted along the pixel row
// that crosses the most (as the paste end-to-end test counts them on the screen).
int Strokes(const QFont& font, const QString& text) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 DPI
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &image);
    painter.drawText(QPointF(2, 2 + metrics.ascent()), text);
    painter.end();
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        bool dark = false;
        for (int x = 0; x < image.width(); ++x) {
            const int v = qGray(image.pixel(x, y));
            if (v < 96) {
                if (!dark) ++n;
                dark = true;
            } else if (v > 150) {
                dark = false;
            }
        }
        best = std::max(best, n);
    }
    return best;
}

// New memos and the editor write in a family where text calendars line up (the letters, digits and
// spaces of their rows equally wide) and small Latin text stays readable at 9 points: all three stems
// of each "m" stand apart. Japanese still comes in the general Japanese family.
class QtFonts : public QtPlatformTest {};

TEST_F(QtFonts, TheDefaultFamilyLinesUpCalendarsAndKeepsTheStemsOfAnM) {
    const MemoFont memoFont = platform.DefaultFont();
    EXPECT_EQ(memoFont.name, DefaultMemoFontFamily().toStdString());
    EXPECT_EQ(memoFont.size, 9);
    const QFont font = ToQFont(memoFont);
    EXPECT_EQ(font.hintingPreference(), QFont::PreferFullHinting) << "stems on whole pixels";

    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF metrics(font, &device);
    const QString calendarCharacters = QStringLiteral(" 0123456789SunMoTeWdhFriSat");
    for (const QChar c : calendarCharacters) {
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char(' ')))
            << "'" << QString(c).toStdString() << "' in " << memoFont.name;
    }
    EXPECT_EQ(Strokes(font, QStringLiteral("mmmmmm")), 18) << memoFont.name;

    // Kana and kanji come from a Japanese family, whatever the default family holds.
    QTextLayout layout(QStringLiteral("年月日"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    const QString japanese = runs.front().rawFont().familyName();
    EXPECT_TRUE(QFontDatabase::writingSystems(japanese).contains(QFontDatabase::Japanese))
        << japanese.toStdString();
}

}  // namespace
}  // namespace kamiba
