// Little-endian numbers read from bytes, with and without bounds.
#include <gtest/gtest.h>

#include "common/bytes.h"

namespace kamiba {
namespace {

TEST(CommonBytes, NumbersReadLittleEndianAndNothingPastTheEnd) {
    const std::uint8_t data[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56};
    EXPECT_EQ(ReadU16(data), 0x1234);
    EXPECT_EQ(ReadI16(data + 2), -2);
    // The first byte is the lowest, so FE FF 78 56 from offset 2 gives 0x5678FFFE. The pointer
    // carries no length, so the four bytes have to lie inside the array.
    EXPECT_EQ(ReadU32(data + 2), 0x5678FFFEu);
    EXPECT_EQ(ReadI32(data), static_cast<std::int32_t>(0xFFFE1234u));

    // The bounded reader knows the size, six here, and gives 0 when a number does not fit whole.
    // At offset 4 two bytes remain, so U16 reads 0x5678 while U32 gives 0, not a partial value.
    const LittleEndianBytes bytes{data, sizeof data};
    struct Row {
        const char* name;
        std::size_t offset;
        std::uint32_t u16, u32;
        int i16;
    } rows[] = {
        {"first", 0, 0x1234, 0xFFFE1234u, 0x1234},
        {"last whole word", 4, 0x5678, 0, 0x5678},
        {"half a word at the end", 5, 0, 0, 0},
        {"at the end", 6, 0, 0, 0},
        {"far past the end", std::size_t{1} << 62, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(bytes.U16(r.offset), r.u16) << r.name;
        EXPECT_EQ(bytes.U32(r.offset), r.u32) << r.name;
        EXPECT_EQ(bytes.I16(r.offset), r.i16) << r.name;
    }
    EXPECT_EQ(LittleEndianBytes{}.U16(0), 0) << "no bytes";
}

}  // namespace
}  // namespace kamiba
