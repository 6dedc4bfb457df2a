#pragma once

#include <cstdint>

namespace kamiba {

// The work one picture may cost its reader: pixels written (a decoded bitmap's pixels, the area a
// drawing covers), records played and points of outlines. The bounds are far above what a real
// picture needs, and a file made to stall the reader meets them at once; a reader that runs out
// stops, and gives what it has drawn so far or nothing.
class PictureBudget {
public:
    // A second or two of drawing at most, whatever the file.
    static constexpr std::int64_t kPixels = std::int64_t{1} << 29;
    static constexpr std::int64_t kRecords = 1'000'000;
    static constexpr std::int64_t kPoints = 2'000'000;

    PictureBudget() = default;
    PictureBudget(std::int64_t pixels, std::int64_t records, std::int64_t points)
        : pixels_(pixels), records_(records), points_(points) {}

    // Each takes n from its bound; false, and the budget is spent, when n is more than what is left.
    bool Pixels(std::int64_t n) { return Take(pixels_, n); }
    bool Records(std::int64_t n) { return Take(records_, n); }
    bool Points(std::int64_t n) { return Take(points_, n); }

    bool Spent() const { return spent_; }
    std::int64_t PixelsLeft() const { return pixels_; }

private:
    bool Take(std::int64_t& left, std::int64_t n) {
        if (spent_) return false;
        if (n < 0) n = 0;
        if (n > left) {
            spent_ = true;
            left = 0;
            return false;
        }
        left -= n;
        return true;
    }

    std::int64_t pixels_ = kPixels;
    std::int64_t records_ = kRecords;
    std::int64_t points_ = kPoints;
    bool spent_ = false;
};

}  // namespace kamiba
