/*
 * Turns memo data into Qt values and back: text, colours, positions and fonts, each with a
 * function for either direction. The text functions for display and core build on the plain UTF-8
 * pair and add the change of line breaks. The geometry functions take a separate twips-per-pixel
 * ratio for each axis, which TwipsPerPixelX and TwipsPerPixelY derive from the primary screen.
 * FromQFont calls ToQFont to learn what the earlier font resolves to before it decides on a name.
 * Nothing is cached here, so each call for a ratio asks the screen again.
 */
#include "qt/windows/convert.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "design/window_design.h"
#include "qt/desktop/font_names.h"
#include "qt/desktop/fonts.h"

namespace kamiba {

QString ToQString(const std::string& text) {
    // Qt's plain conversion drops a leading U+FEFF as a byte-order mark; in a memo it is a character.
    if (text.starts_with("\xEF\xBB\xBF")) {
        // ConvertInitialBom makes the decoder pass the leading U+FEFF through as text, so a memo
        // that starts with it comes back unchanged from a round trip.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    }
    return QString::fromStdString(text);
}

std::string ToStdString(const QString& text) {
    return text.toStdString();
}

QString CoreTextToDisplay(const std::string& text) {
    QString s = ToQString(text);
    // The pair goes first: "a\r\nb" becomes "a\nb", while replacing the lone CR first would leave
    // two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

std::string DisplayTextToCore(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The edit box ends paragraphs with U+2029 in some paths; plain text uses "\n".
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    // All breaks are a single "\n" by now, so each one grows into exactly one CR LF; a CR LF still
    // in the text would turn into CR CR LF.
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToStdString(s);
}

QColor ToQColor(Rgb colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

Rgb FromQColor(const QColor& colour) {
    return MakeRgb(colour.red(), colour.green(), colour.blue());
}

TwipsPerPixel TwipsPerPixelForDpi(qreal dpi) {
    // Densities are whole dots per inch (Xft.dpi, QT_FONT_DPI); a fraction of a dot is noise.
    const auto rounded = static_cast<std::int32_t>(std::lround(dpi));
    // A density of zero or less, or above 23040, gives the default ratio, which also keeps the
    // divisions below away from a zero or negative density.
    if (rounded <= 0 || rounded > 1440 * 16) return TwipsPerPixel{};
    // Reducing by the common divisor keeps the ratio exact: 100 DPI has divisor 20 and gives 72/5,
    // where a whole number of twips would drift across the screen.
    const std::int32_t divisor = std::gcd(1440, rounded);
    return TwipsPerPixel{1440 / divisor, rounded / divisor};
}

TwipsPerPixel TwipsPerPixelX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsPerPixelForDpi(screen ? screen->logicalDotsPerInchX() : 96.0);
}

TwipsPerPixel TwipsPerPixelY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsPerPixelForDpi(screen ? screen->logicalDotsPerInchY() : 96.0);
}

QRect TwipsToPixels(const TwipRect& rect, TwipsPerPixel tppX, TwipsPerPixel tppY) {
    // Each of the four values is divided on its own, so the right edge may differ by a pixel from
    // the one TwipAreaToPixels finds.
    return QRect(tppX.ToPixels(rect.left), tppY.ToPixels(rect.top), tppX.ToPixels(rect.width),
                 tppY.ToPixels(rect.height));
}

TwipRect PixelsToTwips(const QRect& rect, TwipsPerPixel tppX, TwipsPerPixel tppY) {
    return TwipRect{tppX.ToTwips(rect.left()), tppY.ToTwips(rect.top()), tppX.ToTwips(rect.width()),
                    tppY.ToTwips(rect.height())};
}

namespace {

// The first pixel whose twip position is at or after twips.
int FirstPixelFrom(int twips, TwipsPerPixel tpp) {
    // The division lands on the pixel that holds the position, which may start before it. At 15
    // twips per pixel, 31 gives pixel 2, which starts at 30, so the answer is 3; 30 itself gives
    // 2.
    const int q = tpp.ToPixels(twips);
    return tpp.ToTwips(q) < twips ? q + 1 : q;
}

}  // namespace

QRect TwipAreaToPixels(const TwipRect& rect, TwipsPerPixel tppX, TwipsPerPixel tppY) {
    const int left = FirstPixelFrom(rect.left, tppX);
    const int top = FirstPixelFrom(rect.top, tppY);
    // Right and bottom are the first pixels outside the area. At 15 twips per pixel, left 31 and
    // width 30 give pixels 3 up to but not including 5, whose positions 45 and 60 lie within 31 to
    // 60. An area that holds no pixel's position gets width 0.
    const int right = FirstPixelFrom(rect.left + rect.width, tppX);
    const int bottom = FirstPixelFrom(rect.top + rect.height, tppY);
    return QRect(left, top, right - left, bottom - top);
}

Qt::TransformationMode PictureScaling(const QSize& from, const QSize& to) {
    const bool enlarged = to.width() > from.width() || to.height() > from.height();
    return enlarged ? Qt::FastTransformation : Qt::SmoothTransformation;
}

QFont ToQFont(const MemoFont& font) {
    const QString family = ToQString(font.name);
    InstallFontSubstitutionsFor(family);
    QFont f(family);
    // A size outside the allowed range is not passed to Qt; the font then keeps the size it got
    // from its family name alone.
    if (design::FontPointsAllowed(font.size)) f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setStrikeOut(font.strike);
    f.setUnderline(font.under);
    UseMemoHinting(f);
    return f;
}

MemoFont FromQFont(const QFont& font, const MemoFont& previous) {
    MemoFont m;
    const QString chosen = CanonicalFamilyName(font.family());
    const QString previousName = ToQString(previous.name);
    // A name that is only substituted (an old Windows face name) is kept; a name of an installed
    // family, in whatever language, becomes that family's one name.
    const bool substituted = !previous.name.empty() && !QFontDatabase::hasFamily(previousName);
    // Both sides are canonical names, so the test holds whichever language Qt reports a family in.
    // When the dialog returns the family that the stored name resolves to, the stored name stays;
    // any other family replaces it.
    if (substituted && chosen.compare(CanonicalFamilyName(QFontInfo(ToQFont(previous)).family()),
                                      Qt::CaseInsensitive) == 0) {
        m.name = previous.name;
    } else {
        m.name = ToStdString(chosen);
    }
    // A font sized in pixels reports -1 points, so the size is checked before it replaces the
    // earlier one.
    m.size = design::FontPointsAllowed(font.pointSizeF()) ? font.pointSizeF() : previous.size;
    m.bold = font.bold();
    m.italic = font.italic();
    m.strike = font.strikeOut();
    m.under = font.underline();
    return m;
}

}  // namespace kamiba
