// The one bound of a memo's font size, as the settings file's reader keeps it. The font dialog and the
// Qt font keep the same bound (tests/qt/dialogs_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "store/settings_reader.h"

namespace kamiba {
namespace {

TEST(FontSizeBoundTest, TheReaderTakesSizesAbove0UpTo2048) {
    struct Row {
        const char* name;
        const char* value;
        double size;  // what the memo holds after reading; 7 is the size it had before
    };
    const Row rows[] = {
        {"zero", "0", 7},
        {"negative", "-9", 7},
        {"half a point", "0.5", 0.5},
        {"the largest", "2048", 2048},
        {"one above the largest", "2049", 7},
        {"just above the largest", "2048.01", 7},
        {"not a number", "nan", 7},
    };
    MemoFields fresh;
    fresh.label1.font.size = 7;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string bytes = std::string("\"0000000000\",100,200,3000,1000,2800,900,\"t\",\"Sans\",") +
                                  r.value + ",0,0,255,0,\"\"\r\n";
        const ParsedSettings parsed = ParseSettings(bytes, fresh);
        ASSERT_EQ(parsed.memos.size(), 1u);
        EXPECT_EQ(parsed.memos[0].label1.font.size, r.size);
    }
}

}  // namespace
}  // namespace kamiba
