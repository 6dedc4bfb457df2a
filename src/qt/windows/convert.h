#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>

#include "platform/platform.h"

// Conversions at the edge between the core (UTF-8 text with CR LF line breaks, twips, RGB with red
// in the low byte) and Qt (QString with "\n", pixels, QColor).
namespace kamiba {

// UTF-8 text to QString and back.
QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);

// Core text (CR LF, or a lone CR) to what a label or edit box shows ("\n").
QString CoreTextToDisplay(const std::string& text);
// Shown text ("\n", or any mix) to core text with CR LF line breaks.
std::string DisplayTextToCore(const QString& text);

// RGB integer to QColor and back.
QColor ToQColor(Rgb colour);
Rgb FromQColor(const QColor& colour);

// Twips per pixel for a logical density: 1440 / DPI as an exact fraction (15 at 96 DPI, 15/2 at 192).
TwipsPerPixel TwipsPerPixelForDpi(qreal dpi);
// Twips per pixel of the primary screen, from its logical DPI. Qt's pixels are device-independent: with
// Xft.dpi or QT_SCALE_FACTOR raising the density, Qt reports 96 DPI and draws each pixel with more
// device pixels, so a memo keeps its size in inches either way.
TwipsPerPixel TwipsPerPixelX();
TwipsPerPixel TwipsPerPixelY();

// Twips to pixels by integer division, as native window calls need them: the origin and the size each
// on its own, as the program sizes windows.
QRect TwipsToPixels(const TwipRect& rect, TwipsPerPixel tppX, TwipsPerPixel tppY);
// Pixels to twips: each pixel's first twip position, lengths likewise.
TwipRect PixelsToTwips(const QRect& rect, TwipsPerPixel tppX, TwipsPerPixel tppY);
// The pixels whose twip position (that of their top-left corner) lies inside the rectangle, for an
// area the pointer is tested against: a pixel belongs to the area exactly when the program, given its
// twip position, would place it there.
QRect TwipAreaToPixels(const TwipRect& rect, TwipsPerPixel tppX, TwipsPerPixel tppY);

// How a picture of size from is scaled to be shown at size to (device pixels): enlarged on either side
// it keeps its pixels crisp (fast, unsmoothed), only reduced it is smoothed.
Qt::TransformationMode PictureScaling(const QSize& from, const QSize& to);

// A memo font as a QFont: the face name as stored (substitutions map old Windows names).
QFont ToQFont(const MemoFont& font);
// A font chosen in a dialog as a memo font, its family by its English name. The face name of previous
// is kept when it is no installed family's name and the chosen family is what it resolves to, so an
// old file's Windows face name survives an unchanged dialog.
MemoFont FromQFont(const QFont& font, const MemoFont& previous);

}  // namespace kamiba
