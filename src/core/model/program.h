#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/colour.h"
#include "design/window_design.h"
#include "model/menu_model.h"
#include "platform/platform.h"
#include "store/memo.h"
#include "store/settings_file.h"
#include "store/sync_state.h"

namespace kamiba {

// One memo slot: the memo's fields and, while the slot is in use, the window that shows them.
struct Memo : MemoFields {
    std::unique_ptr<MemoWindow> window;
    // The macro source for which a deadline removal of this locked memo was refused with a message;
    // the next tries stay silent until the source or the lock changes.
    std::optional<std::string> deadlineRefusedFor;
    // The memo as the settings file held it when the file was last read or written (RecordHash);
    // a memo not in that file (new since, or its slot freed) has synced false.
    bool synced = false;
    std::uint64_t syncedHash = 0;
    // How often the slot was taken afresh, so that a save written meanwhile knows its record is gone.
    unsigned uses = 0;
    // A file from disk changed the record (or freed the slot) and the window follows in a later
    // batch (Program::FileWindowsDue): made, set from the record, or taken down.
    bool windowDue = false;
};

// What the editor carries besides its text: the font and colours of its edit box and, in its
// picture control's tag, the picture path of the memo being edited.
struct EditorState {
    // Nothing until first needed (EditorFont): the platform's default font then, whose family takes
    // a look at the font configuration that the first memo's drawing does not need.
    std::optional<MemoFont> font;
    Rgb backColor = design::kEditBoxBackColor;
    Rgb foreColor = design::kEditBoxTextColor;
    std::string picturePath;
};

// What the mouse is doing to the memos. The command dispatcher ends a drag after every command
// whose row says so; otherwise only the memo's mouse events, the pop-up menu and the events that
// open or close the editor outside a command change it.
enum class DragStage {
    Idle,
    MouseDrag,    // a memo is being moved or resized
    PopupOpened,  // the pop-up menu was opened on a memo
};

// Shared variables of moving and resizing; one set, since only one memo is dragged at a time.
struct DragVariables {
    int PressX = 0;
    int PressY = 0;
    int ResizeZoneX = 0;
    int ResizeZoneY = 0;
    int ResizeRightEdge = 0;
    int ResizeBottomEdge = 0;
    int FrameLeft = 0;
    int FrameTop = 0;
    bool outlineShown = false;
};

// A settings file that changed elsewhere is read and parsed off the event thread from this size on
// (below it, reading and parsing take a few milliseconds at most).
inline constexpr long long kReadFileInBackgroundBytes = 256 * 1024;

// The saves of the settings file: one is written at a time; those asked for meanwhile become one.
// The same one background slot reads a large file that changed elsewhere; saves wait for that too.
struct SaveQueue {
    bool writing = false;  // a save's bytes are being written (off the event thread)
    bool reading = false;  // the settings file is being read and parsed (off the event thread)
    long long readInBackgroundBytes = kReadFileInBackgroundBytes;
    bool due = false;     // another save was asked for meanwhile
    bool dueAll = false;  // ... and one of those looks at every memo
    bool now = false;     // the program is ending: every save is written at once, on this thread
    // Told when the save due ends.
    std::vector<std::function<void(const FileResult&)>> dueDone;
};

// The whole state of a running program. Handlers are free functions over it.
struct Program {
    explicit Program(Platform& p) : platform(p), Menus(p) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Platform& platform;
    MenuModel Menus;

    // The memo set: slots 0 to LastMemoIndex (Memos.size() == LastMemoIndex + 1). A deque, so that
    // a memo added while a handler runs (a file from another computer applied before a save) never
    // moves the memo the handler holds.
    std::deque<Memo> Memos;
    int LastMemoIndex = -1;
    int CurrentMemo = 0;
    DragStage DragState = DragStage::Idle;
    int LastMouseShift = 0;
    // The first slot whose window start-up has still to show, -1 once every memo is shown.
    int StartUpNext = -1;
    // The place and size the program last gave the editor over a memo; none when it opened without.
    std::optional<TwipRect> EditorAsked;
    int EditorMarginX = 0;
    int EditorMarginY = 0;
    int NewMemoOffsetX = 0;
    int NewMemoOffsetY = 0;
    bool AcceptDroppedFiles = false;
    std::string LastTickDate;
    // The start-up's command line, read again for its switches when the last batch of memos is shown.
    std::string CommandLine;

    // The template memo window: never shown, only placed and measured.
    MemoFields TemplateMemo;

    EditorState Editor;
    DragVariables Drag;

    // Undo copies, newest last; UndoCount is UndoStack.size().
    std::vector<MemoFields> UndoStack;

    SettingsFile Settings;
    SaveQueue Saves;
    bool Ended = false;

    // What this computer knows of the versions of the settings file it read and wrote, and the file
    // in the state folder that keeps it (empty: kept in memory only).
    SyncState Sync;
    std::string SyncStateFile;
    // A file applied from disk lacks memos kept here (made or changed here, not seen elsewhere yet):
    // the next save writes them; set until then.
    bool FileBehindMemos = false;
    // Conflict copies waiting to be still for the settling time: path, size, time, and since when.
    struct CopySeen {
        std::string path;
        FileStamp stamp;
        std::int64_t since = 0;
        bool refused = false;  // not a sound settings file: left alone until it changes
    };
    std::vector<CopySeen> CopiesSeen;
    // Records of memos removed here since the file was last read or written, for slots used again.
    std::vector<std::uint64_t> RemovedSinceSync;
    // The memo open in the editor was changed or removed by a file from elsewhere: 貼り替え then
    // adds the edit as a new memo.
    bool EditedMemoReplaced = false;
    // The tray's すべて隠す took every memo off the screen until すべて表示 (never saved).
    bool MemosHidden = false;
    // Set while a file read from disk is being applied, so that saves inside do not apply it again.
    bool ApplyingFile = false;
    // The windows that still follow the records of a large file applied from disk: the slots whose
    // Memo::windowDue is set, in the order the file took them, from FileWindowsNext on; each batch
    // comes from the event loop (OnFileBatch), asked for while FileBatchAsked. The records are the
    // file's already: a save meanwhile writes the whole set, a change meanwhile is made on the
    // records, and a window is set from its record as it is when its batch comes.
    std::vector<int> FileWindowsDue;
    std::size_t FileWindowsNext = 0;
    bool FileBatchAsked = false;
    // What follows applying a file read from disk (menus, timer, calendars, macros); set at start-up.
    void (*AfterFileApplied)(Program&) = nullptr;
};

// The editor's font, the platform's default until the editor takes another.
inline MemoFont& EditorFont(Program& p) {
    if (!p.Editor.font) p.Editor.font = p.platform.DefaultFont();
    return *p.Editor.font;
}

}  // namespace kamiba
