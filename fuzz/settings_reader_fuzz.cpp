// The settings reader on any bytes: no crash, and whatever loads is well-formed.
#include "common/text.h"
#include "fuzz_util.h"
#include "store/settings_file.h"

// Input that yields no memos passes without entering the loop; a failed check aborts, which the
// fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kamiba;
    const ParsedSettings parsed = ParseSettings(fuzz::Text(data, size), MemoFields{});
    for (std::size_t i = 0; i < parsed.memos.size(); ++i) {
        const MemoFields& m = parsed.memos[i];
        // The tag is the memo's own index in decimal, so the third memo must carry "2".
        fuzz::Check(m.tag == std::to_string(i), "tags count from 0");
        fuzz::Check(CharLength(m.label1.tag) == kOptionLength, "the option string has 10 characters");
        fuzz::Check(m.width >= 0 && m.height >= 0 && m.label1.width >= 0 && m.label1.height >= 0,
                    "sizes are not negative");
        // Both ends are allowed: 0 is black and 0xFFFFFF is white.
        fuzz::Check(m.backColor >= 0 && m.backColor <= 0xFFFFFF, "the colour is RGB");
        fuzz::Check(m.label1.font.size > 0, "the font size is positive");
    }
    return 0;
}
