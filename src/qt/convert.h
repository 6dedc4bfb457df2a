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

// Twips per pixel of the primary screen: 1440 / logical DPI (15 at 96 DPI), never below 1.
int TwipsPerPixelX();
int TwipsPerPixelY();

// Twips to pixels by integer division, as native window calls need them: the origin and the size each
// on its own, as the program sizes windows.
QRect TwipsToPixels(const TwipRect& rect, int tppX, int tppY);
// The pixels whose twip position (that of their top-left corner) lies inside the rectangle, for an
// area the pointer is tested against: a pixel belongs to the area exactly when the program, given its
// twip position, would place it there.
QRect TwipAreaToPixels(const TwipRect& rect, int tppX, int tppY);

// A memo font as a QFont: the face name as stored (substitutions map old Windows names).
QFont ToQFont(const MemoFont& font);
// A font chosen in a dialog as a memo font. The face name of previous is kept when the chosen family
// is what that name resolves to, so an old file's face name survives an unchanged dialog.
MemoFont FromQFont(const QFont& font, const MemoFont& previous);

}  // namespace kamiba
