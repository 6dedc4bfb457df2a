#pragma once

#include <algorithm>
#include <cstdint>

#include "common/colour.h"
#include "common/twips.h"

// The designed sizes, positions and colours of the program's windows, in twips. Each number lives
// here once; the core and the Qt layer both take it from here.
namespace kamiba::design {

// The band around a memo's text area: grabbing it resizes the memo; the text area and the picture
// sit this far inside each edge.
inline constexpr int kBand = 45;

// A memo window as designed: its outer rectangle, colour and the text label inside it.
inline constexpr TwipRect kMemoRect{510, 3270, 3765, 1095};
inline constexpr Rgb kMemoBackColor = MakeRgb(128, 255, 128);
// The text label's colour and font size (points) before a memo is given its own.
inline constexpr Rgb kMemoTextColor = MakeRgb(0, 0, 0);
inline constexpr double kMemoFontPoints = 9;
// The font sizes a memo can hold, in points: above 0 and at most 2048, the largest the old platform
// took. The settings file's reader, the font dialog and the Qt font all keep to this one bound; a
// size outside it leaves the size the memo had.
inline constexpr double kMaxFontPoints = 2048;
constexpr bool FontPointsAllowed(double points) {
    return points > 0 && points <= kMaxFontPoints;
}
inline constexpr std::int32_t kLabelWidth = 3615;
inline constexpr std::int32_t kLabelHeight = 1095;
// A memo's text area, relative to its window: the window less the band on every side. A memo
// smaller than its band keeps an empty text area.
constexpr TwipRect MemoContentRect(std::int32_t width, std::int32_t height) {
    return TwipRect{kBand, kBand, std::max(0, width - 2 * kBand), std::max(0, height - 2 * kBand)};
}
inline constexpr TwipRect kMemoContentRect = MemoContentRect(kMemoRect.width, kMemoRect.height);

// The hidden label's design colours (the macro source and the recorded colours).
inline constexpr Rgb kLabel2BackColor = MakeRgb(192, 255, 192);
inline constexpr Rgb kLabel2TextColor = MakeRgb(0, 0, 0);

// The editor window as designed (its client area) and its edit box, which sits at the top-left
// corner of the client area and is never moved from there.
inline constexpr TwipRect kEditorRect{1020, 2160, 3735, 1110};
inline constexpr TwipRect kEditBoxRect{0, 0, 3735, 1095};
inline constexpr Rgb kEditBoxBackColor = MakeRgb(255, 255, 128);
inline constexpr Rgb kEditBoxTextColor = MakeRgb(0, 0, 0);

// The editor opens this high first, only to measure how its frame relates to a memo's text area.
inline constexpr int kEditorMeasureHeight = 2000;

// The smallest width and height a resize leaves a memo.
inline constexpr int kMinimumMemoSize = 300;

// The lock mark's size and its pen width in pixels.
inline constexpr int kLockMarkSize = 45;
inline constexpr int kLockMarkPenPixels = 8;

// The periodic timer's interval.
inline constexpr int kTimerIntervalMs = 2500;

}  // namespace kamiba::design
