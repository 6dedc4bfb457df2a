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

struct TwipSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const TwipSize&, const TwipSize&) = default;
};

// Mouse pointer shapes of a memo window: 0 default, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E.
enum class PointerShape { Default = 0, SizeNESW = 6, SizeNS = 7, SizeNWSE = 8, SizeWE = 9 };

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

// Keyboard state passed with mouse events: the sum of these.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

}  // namespace kamiba
