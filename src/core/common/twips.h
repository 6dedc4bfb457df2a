#pragma once

#include <cstdint>

// Geometry and input values shared by the core and the platform. Lengths are twips (1/1440 inch)
// unless a name says pixels.
namespace kamiba {

struct TwipRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct TwipSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const TwipSize&, const TwipSize&) = default;
};

// How many twips one screen pixel spans along one axis: 1440 / dots per inch, kept as the exact
// fraction twips / pixels (15 at 96 DPI, 10 at 144, 15/2 at 192), so that no rounding of the ratio moves
// a memo. Twips become pixels by integer division (toward zero); a pixel becomes the first twip
// position that lies on it, so that converting back gives the same pixel.
struct TwipsPerPixel {
    std::int32_t twips = 15;
    std::int32_t pixels = 1;

    constexpr int ToPixels(std::int32_t length) const {
        return static_cast<int>(static_cast<std::int64_t>(length) * pixels / twips);
    }
    constexpr std::int32_t ToTwips(int pixel) const {
        const std::int64_t magnitude = static_cast<std::int64_t>(pixel < 0 ? -pixel : pixel) * twips;
        const auto first = static_cast<std::int32_t>((magnitude + pixels - 1) / pixels);
        return pixel < 0 ? -first : first;
    }
    constexpr double Value() const { return static_cast<double>(twips) / pixels; }

    friend bool operator==(const TwipsPerPixel&, const TwipsPerPixel&) = default;
};

// Mouse pointer shapes of a memo window: 0 default, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E.
enum class PointerShape { Default = 0, SizeNESW = 6, SizeNS = 7, SizeNWSE = 8, SizeWE = 9 };

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

// Keyboard state passed with mouse events: the sum of these.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

}  // namespace kamiba
