#pragma once

#include <cstdint>

namespace kamiba {

// 24-bit RGB, red in the low byte.
using Rgb = std::int32_t;

constexpr Rgb MakeRgb(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr int RedOf(Rgb c) {
    return c & 0xFF;
}
constexpr int GreenOf(Rgb c) {
    return (c >> 8) & 0xFF;
}
constexpr int BlueOf(Rgb c) {
    return (c >> 16) & 0xFF;
}

// The 16-colour standard palette by index (0 black, 8 dark grey, 9 light blue, 12 light red, 15 white).
constexpr Rgb StandardColour(int index) {
    constexpr Rgb table[16] = {
        MakeRgb(0, 0, 0),       MakeRgb(0, 0, 128),   MakeRgb(0, 128, 0),   MakeRgb(0, 128, 128),
        MakeRgb(128, 0, 0),     MakeRgb(128, 0, 128), MakeRgb(128, 128, 0), MakeRgb(192, 192, 192),
        MakeRgb(128, 128, 128), MakeRgb(0, 0, 255),   MakeRgb(0, 255, 0),   MakeRgb(0, 255, 255),
        MakeRgb(255, 0, 0),     MakeRgb(255, 0, 255), MakeRgb(255, 255, 0), MakeRgb(255, 255, 255)};
    return table[index & 15];
}

}  // namespace kamiba
