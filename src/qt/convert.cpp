/*
 * Translates between the memo model's values and Qt's: text and its line ends, colours, fonts, and
 * positions in twips (1440 to the inch) against pixels. The functions keep no state; the pixel
 * conversions take the twips per pixel as arguments, which TwipsPerPixelX and TwipsPerPixelY work
 * out from the primary screen.
 */
#include "qt/convert.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace kamiba {

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ToStdString(const QString& text) {
    return text.toStdString();
}

// The pairs go first; replacing single CRs first would turn each CR LF into two line breaks.
QString CoreTextToDisplay(const std::string& text) {
    QString s = ToQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Every kind of line end is brought to LF before LF is widened to CR LF, so an existing CR LF does
// not become CR CR LF. A lone CR therefore also comes back as CR LF.
std::string DisplayTextToCore(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The edit box ends paragraphs with U+2029 in some paths; plain text uses "\n".
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToStdString(s);
}

QColor ToQColor(Rgb colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

Rgb FromQColor(const QColor& colour) {
    return MakeRgb(colour.red(), colour.green(), colour.blue());
}

namespace {

// Gives whole twips, at least 1 so that callers can divide by it: 96 dpi gives 15, 144 gives 10,
// and 110 gives 13 because the division drops the rest.
int TwipsPerPixelFor(qreal dpi) {
    const int rounded = static_cast<int>(std::lround(dpi));
    if (rounded <= 0) return 15;
    return std::max(1, 1440 / rounded);
}

}  // namespace

int TwipsPerPixelX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsPerPixelFor(screen ? screen->logicalDotsPerInchX() : 96.0);
}

int TwipsPerPixelY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return TwipsPerPixelFor(screen ? screen->logicalDotsPerInchY() : 96.0);
}

QRect TwipsToPixels(const TwipRect& rect, int tppX, int tppY) {
    return QRect(rect.left / tppX, rect.top / tppY, rect.width / tppX, rect.height / tppY);
}

namespace {

// The first pixel whose twip position is at or after twips.
int FirstPixelFrom(int twips, int tpp) {
    // Division rounds towards zero, so only a positive remainder needs one more: at 15 twips per
    // pixel, 31 gives 3, 30 gives 2 and -20 gives -1.
    const int q = twips / tpp;
    return (twips % tpp > 0) ? q + 1 : q;
}

}  // namespace

// Rounds the edges and not the width, so areas that touch in twips touch in pixels without gap or
// overlap. At 15 twips per pixel, left 10 and width 20 give edges 1 and 2, one pixel wide.
QRect TwipAreaToPixels(const TwipRect& rect, int tppX, int tppY) {
    const int left = FirstPixelFrom(rect.left, tppX);
    const int top = FirstPixelFrom(rect.top, tppY);
    const int right = FirstPixelFrom(rect.left + rect.width, tppX);
    const int bottom = FirstPixelFrom(rect.top + rect.height, tppY);
    return QRect(left, top, right - left, bottom - top);
}

QFont ToQFont(const MemoFont& font) {
    QFont f(ToQString(font.name));
    if (font.size > 0) f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setStrikeOut(font.strike);
    f.setUnderline(font.under);
    return f;
}

MemoFont FromQFont(const QFont& font, const MemoFont& previous) {
    MemoFont m;
    const QString chosen = font.family();
    const QString resolvedPrevious = QFontInfo(ToQFont(previous)).family();
    // Keeps the stored name when the chosen family is merely what Qt substitutes for it, so
    // changing only the size or style does not overwrite the name of a font this computer lacks.
    if (!previous.name.empty() &&
        (chosen == ToQString(previous.name) || chosen.compare(resolvedPrevious, Qt::CaseInsensitive) == 0)) {
        m.name = previous.name;
    } else {
        m.name = ToStdString(chosen);
    }
    // Qt reports -1 for a font sized in pixels; the previous size then stays.
    m.size = font.pointSizeF() > 0 ? font.pointSizeF() : previous.size;
    m.bold = font.bold();
    m.italic = font.italic();
    m.strike = font.strikeOut();
    m.under = font.underline();
    return m;
}

}  // namespace kamiba
