// Twips per pixel as an exact fraction.
#include <gtest/gtest.h>

#include <ostream>

#include "common/twips.h"

namespace kamiba {
namespace {

struct DensityRow {
    const char* name;
    TwipsPerPixel tpp;
};

// Lets GoogleTest name the density in a failure; without it the row would print as raw bytes.
void PrintTo(const DensityRow& row, std::ostream* os) {
    *os << row.name << " (" << row.tpp.twips << "/" << row.tpp.pixels << " twips per pixel)";
}

class TwipsPerPixelTable : public ::testing::TestWithParam<DensityRow> {};

// ToTwips rounds away from zero and ToPixels toward zero, which makes the round trip exact: at
// 15/2 pixel 101 is 757.5, stored as 758, and 758 * 2 / 15 is 101 again. Pixel 0 has no neighbour
// check, since twips on both sides of 0 lie on it.
TEST_P(TwipsPerPixelTable, EveryPixelComesBackFromTheFirstTwipOnIt) {
    const TwipsPerPixel tpp = GetParam().tpp;
    for (int pixel = -400; pixel <= 400; ++pixel) {
        const int twips = tpp.ToTwips(pixel);
        ASSERT_EQ(tpp.ToPixels(twips), pixel) << "pixel " << pixel;
        // No twip nearer to zero lies on the same pixel.
        if (pixel > 0) {
            ASSERT_NE(tpp.ToPixels(twips - 1), pixel) << "pixel " << pixel;
        } else if (pixel < 0) {
            ASSERT_NE(tpp.ToPixels(twips + 1), pixel) << "pixel " << pixel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, TwipsPerPixelTable,
                         ::testing::Values(DensityRow{"Dpi96", {15, 1}}, DensityRow{"Dpi144", {10, 1}},
                                           DensityRow{"Dpi192", {15, 2}}, DensityRow{"Dpi110", {144, 11}},
                                           DensityRow{"Dpi120", {12, 1}}),
                         [](const ::testing::TestParamInfo<DensityRow>& row) {
                             // This becomes part of the test's name, so it may hold only letters,
                             // digits and underscores and must not repeat.
                             return std::string(row.param.name);
                         });

TEST(TwipsPerPixelTest, PixelsByIntegerDivisionTowardZero) {
    constexpr TwipsPerPixel k96{15, 1};
    constexpr TwipsPerPixel k192{15, 2};
    static_assert(TwipsPerPixel{} == k96);
    EXPECT_EQ(k96.ToPixels(1514), 100);
    // Truncation goes toward zero: -20 / 15 is -1, where flooring would give -2.
    EXPECT_EQ(k96.ToPixels(-20), -1);
    EXPECT_EQ(k192.ToPixels(1440), 192);  // one inch
    EXPECT_EQ(k192.ToPixels(757), 100);
    EXPECT_EQ(k192.ToTwips(101), 758);  // 757.5 lies on pixel 100
    EXPECT_EQ(k192.ToTwips(-101), -758);
    EXPECT_DOUBLE_EQ(k192.Value(), 7.5);
    // The widest screens in twips do not overflow on the way.
    EXPECT_EQ(k192.ToPixels(2'000'000'000), 266'666'666);
}

}  // namespace
}  // namespace kamiba
