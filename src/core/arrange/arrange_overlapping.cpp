// The overlapping arrangements 画面右－重ねる and 画面左－重ねる, which start-up also runs for the
// /right and /left switches and for memos beyond the screen: memos in position order, column after
// column along one screen edge, each column one step further in and lower than the last.
#include <algorithm>
#include <string>
#include <vector>

#include "arrange/arrange.h"
#include "common/format_value.h"
#include "model/memo_set.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

constexpr int kGap = 15;

// "2" and at least five digits for 0 and above, "1" and the magnitude for negatives, so that keys
// sort by text as the memos lie on the screen.
std::string PositionField(std::int64_t value) {
    return FormatValue(value, "200000;100000");
}

// Slots are written with three digits as long as there are no more than 1000 of them, and wider
// for more, so that the slot read back from the end of a key is always the one written there.
std::size_t SlotFieldWidth(int lastIndex) {
    return std::max<std::size_t>(3, std::to_string(lastIndex).size());
}

}  // namespace

void ArrangeOverlapping(Program& p, bool rightEdge) {
    const TwipSize screen = p.platform.ScreenSize();
    const std::size_t slotWidth = SlotFieldWidth(p.LastMemoIndex);
    const std::string slotPattern(slotWidth, '0');

    std::vector<std::string> keys;
    for (int i = 0; i <= p.LastMemoIndex; ++i) {
        const Memo& m = p.Memos[static_cast<std::size_t>(i)];
        if (!m.InUse() || !OptionIs(m.label1.tag, opt::kExcluded, "0")) continue;
        const std::int64_t across = rightEdge ? std::int64_t{screen.width} - (m.left + m.width) : m.left;
        keys.push_back(PositionField(across) + PositionField(m.top) +
                       FormatValue(std::int64_t{i}, slotPattern));
    }
    // The keys hold digits only, so plain text order is the order of a sorted list box.
    std::sort(keys.begin(), keys.end());

    p.DragState = 0;
    std::int32_t y = 0;
    std::int32_t x = rightEdge ? screen.width : 0;
    std::int32_t column = 0;
    for (const std::string& key : keys) {
        const int slot = std::stoi(key.substr(key.size() - slotWidth));
        if (!SlotInUse(p, slot)) continue;
        Memo& m = p.Memos[static_cast<std::size_t>(slot)];
        if (y != 0 && y + m.height > screen.height) {
            ++column;
            y = p.NewMemoOffsetY * column;
            x = rightEdge ? x - p.NewMemoOffsetX : x + p.NewMemoOffsetX;
        }
        m.left = rightEdge ? x - m.width : x;
        m.top = y;
        SyncMemoWindow(p, slot);
        y += m.height + kGap;
    }
    SaveAllMemos(p);
}

}  // namespace kamiba
