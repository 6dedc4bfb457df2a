/*
 * Loads a memo's picture into its record, or resets it, and has the window follow from the
 * record's shown path.
 */
#include "model/picture.h"

#include "model/memo_set.h"

namespace kamiba {

bool ReadMemoPicture(Program& p, int slot) {
    if (!SlotExists(p, slot)) return false;
    Memo& m = SlotMemo(p, slot);
    std::optional<TwipSize> size;
    // An empty path never reaches the platform and takes the same branch as a failed load.
    if (!m.image1.tag.empty()) size = p.platform.LoadPicture(m.image1.tag);
    if (size) {
        m.image1.loaded = true;
        m.image1.width = size->width;
        m.image1.height = size->height;
        m.image1.shown = m.image1.tag;
    } else {
        m.image1.tag.clear();
        m.image1.loaded = false;
        m.image1.width = 0;
        m.image1.height = 0;
    }
    return size.has_value();
}

bool LoadMemoPicture(Program& p, int slot) {
    const bool loaded = ReadMemoPicture(p, slot);
    // Runs after a failed load too: shown is unchanged then, so the window gets its earlier path
    // again.
    if (SlotExists(p, slot)) ShowMemoParts(SlotMemo(p, slot), MemoPart::Picture);
    return loaded;
}

void ClearMemoPicture(Program& p, int slot) {
    if (!SlotExists(p, slot)) return;
    Memo& m = SlotMemo(p, slot);
    m.image1 = MemoImage1{};
    ShowMemoParts(m, MemoPart::Picture);
}

}  // namespace kamiba
