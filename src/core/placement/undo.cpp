// The undo stack: copies of memos taken before they are peeled off or their content is replaced.
#include <string>
#include <utility>

#include "common/title.h"
#include "model/memo_set.h"
#include "model/picture.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

// Every push keeps a copy for the rest of the run; past this many the oldest copy is dropped, so a
// long-running program with a text calendar or a busy clipboard cannot grow without end.
constexpr std::size_t kUndoLimit = 1000;

void SetPutBackEnabled(Program& p, bool on) {
    p.Menus.SetEnabled(MenuItem::SETTEI_MODOSU, on);
    p.Menus.SetEnabled(MenuItem::M_FILE_MODOSU, on);
}

}  // namespace

void PushUndoCopy(Program& p) {
    const Memo* current = CurrentMemoInUse(p);
    if (!current) return;
    const Memo& m = *current;

    MemoFields c;
    c.width = m.width;
    c.height = m.height;
    c.backColor = OwnBackColour(m);
    // Only what the settings file stores of the font travels with the copy.
    c.label1.font.name = m.label1.font.name;
    c.label1.font.size = m.label1.font.size;
    c.label1.font.bold = m.label1.font.bold;
    c.label1.font.italic = m.label1.font.italic;
    c.label1.foreColor = OwnTextColour(m);
    // A copy never runs macros: a macro memo comes back showing its source as plain text.
    c.label1.caption = OwnText(m);
    c.label1.tag = m.label1.tag;
    SetOption(c.label1.tag, opt::kMacro, "0");
    c.image1.tag = m.image1.tag;

    if (p.UndoStack.size() >= kUndoLimit) p.UndoStack.erase(p.UndoStack.begin());
    p.UndoStack.push_back(std::move(c));
    SetPutBackEnabled(p, true);
}

void PeelOffMemo(Program& p) {
    Memo* current = CurrentMemoInUse(p);
    if (!current) return;
    Memo& m = *current;
    if (OptionIs(m.label1.tag, opt::kLock, "1")) {
        ShowInformation(p, "ロックされています。");
        return;
    }

    PushUndoCopy(p);
    m.tag.clear();
    m.image1 = MemoImage1{};
    m.label1.tag = std::string(kDefaultOptions);
    if (m.window) {
        m.window->Hide();
        m.window.reset();
    }

    if (CountMemos(p) == 0) {
        UpdateMemoMenus(p);
        p.platform.Editor().SetText(std::string(kProgramTitle));
        p.platform.Editor().SelectAllText();
        p.platform.Editor().Show();
    }
    SaveAllMemos(p);
}

void PutBackUndoCopy(Program& p) {
    if (p.UndoStack.empty()) return;
    const MemoFields c = std::move(p.UndoStack.back());
    p.UndoStack.pop_back();
    if (p.UndoStack.empty()) SetPutBackEnabled(p, false);

    const int slot = FindFreeMemoSlot(p);
    p.CurrentMemo = slot;
    Memo& m = SlotMemo(p, slot);
    m.tag = std::to_string(slot);

    const TwipSize screen = p.platform.ScreenSize();
    SetMemoGeometry(
        m, TwipRect{screen.width / 2 - c.width / 2, screen.height / 2 - c.height / 2, c.width, c.height});

    // The slot is fresh, so alignment, strikethrough and underline are those of a new memo window:
    // the copy carries only the four font attributes the settings file stores.
    m.backColor = c.backColor;
    m.label1.tag = c.label1.tag;
    m.label1.caption = c.label1.caption;
    m.label1.font.name = c.label1.font.name;
    m.label1.font.size = c.label1.font.size;
    m.label1.font.bold = c.label1.font.bold;
    m.label1.font.italic = c.label1.font.italic;
    m.label1.foreColor = c.label1.foreColor;
    m.image1.tag = c.image1.tag;
    ReadMemoPicture(p, slot);

    SyncMemoWindow(p, slot);
    m.window->Show();
    SaveAllMemos(p);
}

}  // namespace kamiba
