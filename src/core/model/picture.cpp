#include "model/picture.h"

#include "model/memo_set.h"

namespace kamiba {

void LoadMemoPicture(Program& p, int slot) {
    if (slot < 0 || slot > p.LastMemoIndex) return;
    Memo& m = p.Memos[static_cast<std::size_t>(slot)];
    std::optional<TwipSize> size;
    if (!m.image1.tag.empty()) size = p.platform.LoadPicture(m.image1.tag);
    if (size) {
        m.image1.loaded = true;
        m.image1.width = size->width;
        m.image1.height = size->height;
    } else {
        m.image1.tag.clear();
        m.image1.loaded = false;
    }
    if (m.window) SyncMemoWindow(p, slot);
}

}  // namespace kamiba
