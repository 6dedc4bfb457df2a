#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

// A recording platform for core tests: every window remembers what the core last told it, modal
// things answer from scripted queues (an empty queue answers "cancelled"), the clock stands still.
// Everything is public so that tests can set it up and look at it directly.
namespace kamiba {

// Records every drawing call.
class FakePainter : public MemoPainter {
public:
    enum class Kind { Line, Box, Text };
    struct Op {
        Kind kind = Kind::Line;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Text: (x1, y1) is the position
        Rgb colour = 0;
        int penPixels = 0;
        std::string text;
        MemoFont font;
    };

    void Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) override;
    void FillBox(int x1, int y1, int x2, int y2, Rgb colour) override;
    void Text(int x, int y, const std::string& text, const MemoFont& font, Rgb colour) override;
    // Every character is charWidth wide and lineHeight high, whatever the font.
    TwipSize TextSize(const std::string& text, const MemoFont& font) override;

    // Only the operations of one kind.
    std::vector<Op> OpsOf(Kind kind) const;

    std::vector<Op> ops;
    int charWidth = 180;
    int lineHeight = 240;
};

class FakeMemoWindow : public MemoWindow {
public:
    FakeMemoWindow(int slotIndex, std::shared_ptr<std::vector<FakeMemoWindow*>> registry);
    ~FakeMemoWindow() override;
    FakeMemoWindow(const FakeMemoWindow&) = delete;
    FakeMemoWindow& operator=(const FakeMemoWindow&) = delete;

    void SetGeometry(const TwipRect& rect) override;
    void SetPixelGeometry(int left, int top, int width, int height) override;
    bool AskPixelGeometry(int left, int top, int width, int height) override;
    std::optional<PixelPoint> ShownTopLeft() const override { return shownAt; }
    void Show() override {
        visible = true;
        ++calls;
    }
    void Hide() override {
        visible = false;
        ++calls;
    }
    void SetBackColor(Rgb colour) override {
        backColor = colour;
        ++colourSets;
        ++calls;
    }
    void SetText(const std::string& t) override {
        text = t;
        ++textSets;
        ++calls;
    }
    void SetTextColor(Rgb colour) override {
        textColor = colour;
        ++colourSets;
        ++calls;
    }
    void SetFont(const MemoFont& f) override {
        font = f;
        ++calls;
    }
    void SetAlignment(Alignment a) override {
        alignment = a;
        ++calls;
    }
    void SetContentRect(const TwipRect& rect) override {
        contentRect = rect;
        ++calls;
    }
    void SetPicture(const std::string& path) override {
        picture = path;
        ++calls;
    }
    void Repaint() override {
        ++repaints;
        ++calls;
    }
    void SetTopmost(bool on) override {
        topmost = on;
        ++calls;
    }
    void SetPointer(PointerShape shape) override {
        pointer = shape;
        ++calls;
    }
    void SetAcceptDrops(bool on) override {
        acceptDrops = on;
        ++calls;
    }
    void ClearCanvas() override;
    MemoPainter& Canvas() override { return canvas; }

    int slot;
    TwipRect geometry;
    std::optional<PixelRect> pixelGeometry;  // the last SetPixelGeometry, as left/top/right/bottom
    bool placedInPixels = false;             // the last placing was SetPixelGeometry, not SetGeometry
    std::optional<PixelPoint> shownAt;       // where a window manager shows the window, when a test says
    // Whether the window answers a move later (OnMemoMoveAnswered, sent by the test) and the move it
    // was asked last, as left/top/right/bottom; otherwise it is placed at once.
    bool answersMoves = false;
    std::optional<PixelRect> askedGeometry;
    bool visible = false;
    Rgb backColor = 0;
    std::string text;
    Rgb textColor = 0;
    MemoFont font;
    Alignment alignment = Alignment::Left;
    TwipRect contentRect;
    std::string picture;
    int repaints = 0;
    bool topmost = false;
    PointerShape pointer = PointerShape::Default;
    bool acceptDrops = false;
    int canvasClears = 0;
    FakePainter canvas;
    int textSets = 0;    // calls of SetText
    int colourSets = 0;  // calls of SetBackColor and SetTextColor
    int calls = 0;       // every call that tells the window something (not the questions, not Canvas)

private:
    std::shared_ptr<std::vector<FakeMemoWindow*>> registry_;
};

class FakeEditor : public EditorWindow {
public:
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    bool IsActive() const override { return active; }
    void SetCaption(const std::string& c) override { caption = c; }
    TwipRect Geometry() const override { return geometry; }
    std::optional<TwipRect> FirstShownGeometry() const override { return firstShown; }
    void SetGeometry(const TwipRect& rect) override {
        geometry = rect;
        placements.push_back(rect);
    }
    // The outer size less the frame, caption and menu bar.
    TwipSize ClientSize() const override;
    TwipSize TextBoxSize() const override { return {textBoxRect.width, textBoxRect.height}; }
    void SetTextBoxRect(const TwipRect& rect) override { textBoxRect = rect; }
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override {
        text = t;
        allSelected = false;
    }
    void SelectAllText() override { allSelected = true; }
    void SetFont(const MemoFont& f) override { font = f; }
    void SetColors(Rgb back, Rgb fore) override {
        backColor = back;
        foreColor = fore;
    }

    bool visible = false;
    bool active = false;
    std::string caption = "かみば";
    TwipRect geometry{1020, 2160, 3735, 1110};
    std::vector<TwipRect> placements;    // every SetGeometry, in order
    std::optional<TwipRect> firstShown;  // where a window manager first showed it, when a test says
    int frameWidth = 120;                // both side borders
    int frameHeight = 720;               // borders, caption and menu bar
    TwipRect textBoxRect{0, 0, 3735, 1095};
    std::string text;
    bool allSelected = false;  // else the caret is at the end of the text
    MemoFont font;
    Rgb backColor = 0x80FFFF;
    Rgb foreColor = 0;
};

class FakePlatform : public Platform {
public:
    FakePlatform();
    ~FakePlatform() override;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    TwipSize ScreenSize() const override { return screenSize; }
    TwipRect PrimaryScreenRect() const override;
    // availableRect, or the whole primary screen while it is unset.
    TwipRect PrimaryAvailableRect() const override { return availableRect.value_or(PrimaryScreenRect()); }
    TwipsPerPixel TwipsPerPixelX() const override { return twipsPerPixelX; }
    TwipsPerPixel TwipsPerPixelY() const override { return twipsPerPixelY; }
    // The list of screens, or the primary screen alone when the list is empty.
    std::vector<TwipRect> ScreenRects() const override;

    std::unique_ptr<MemoWindow> CreateMemoWindow(int slot) override;
    EditorWindow& Editor() override { return editor; }
    MemoFont DefaultFont() const override {
        ++defaultFontAsked;
        return defaultFont;
    }
    void ShowMoveOutline(const PixelRect& rect) override;
    void HideMoveOutline() override;

    void SetMenuState(MenuItem item, const MenuState& state) override;
    std::optional<MenuItem> PopupMenu(int xPixels, int yPixels) override;

    void MessageBox(const std::string& text, const std::string& title) override;
    void ShowNotice(const std::string& text, const std::string& title) override;
    bool RunInBackground(std::function<void()> work, std::function<void()> done) override;
    void FinishBackgroundWork() override;
    // Runs the oldest piece of background work and its done, as a worker and the event loop would;
    // false when none waits.
    bool RunBackgroundWork();
    std::optional<std::string> InputPrompt(const std::string& message, const std::string& title,
                                           const std::string& defaultText) override;
    std::optional<FontChoice> FontDialog(const MemoFont& font, Rgb colour) override;
    std::optional<Rgb> ColorDialog(Rgb colour) override;
    std::optional<std::string> FileOpenDialog(const std::string& title, const std::string& filter,
                                              const std::string& startFile) override;

    DateTime Now() const override { return now; }
    void Beep() override { ++beeps; }
    std::string ClipboardText() const override { return clipboard; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    // Succeeds for the paths in pictures, fails for every other path.
    std::optional<TwipSize> LoadPicture(const std::string& path) override;
    // From files when the path is there, else from the disk.
    std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes) override;
    void ReportError(const std::string& line) override;
    bool AcquireInstanceLock() override;
    std::string SettingsPath() const override { return settingsPath; }
    std::string StateFolder() const override { return stateFolder; }
    void SetTimerEnabled(bool on) override;
    void Quit() override { ++quitCalls; }
    void WatchSettingsFile() override { ++watchCalls; }
    // With batchStartUp the start-up shows memos in batches, each asked for here and delivered by
    // the test (OnStartUpBatch); without it the start-up shows every memo at once.
    bool RequestStartUpBatch() override {
        if (batchStartUp) ++batchRequests;
        return batchStartUp;
    }
    // With batchFiles a large file from disk is followed by batches of windows, each asked for here
    // and delivered by the test (OnFileBatch); without it every window follows at once.
    bool RequestFileBatch() override {
        if (batchFiles) ++fileBatchRequests;
        return batchFiles;
    }
    // A clock that moves on by clockStep at every reading.
    std::int64_t SteadyMilliseconds() const override { return clockMs += clockStep; }
    // Whether memo paints are held now; a click comes at the clickAfter-th question whether one
    // came (0: never).
    void HoldMemoPaints(bool hold) override { memoPaintsHeld = hold; }
    bool InputWaiting() override { return memoPaintsHeld && clickAfter > 0 && ++inputAsked == clickAfter; }
    bool memoPaintsHeld = false;
    int clickAfter = 0;
    int inputAsked = 0;

    // --- helpers for tests
    // The live window last created for a slot, or nullptr.
    FakeMemoWindow* WindowOf(int slot) const;
    // Every live memo window, in creation order.
    const std::vector<FakeMemoWindow*>& Windows() const { return *windows_; }
    // The mirrored state of an item (the default state when the core never set it).
    MenuState MenuOf(MenuItem item) const;
    // The bytes of the settings file, or nothing when it does not exist.
    std::optional<std::string> SettingsBytes() const;
    // Replaces the settings file by these bytes.
    void WriteSettingsBytes(const std::string& bytes) const;
    // Replaces the settings file as a sync engine does, behind the program's back: a new file written
    // beside it and renamed over it. The watcher is not fired; tests call OnSettingsFileChanged.
    void ReplaceSettingsBehind(const std::string& bytes) const;

    // --- settable state
    TwipSize screenSize{9600, 7200};
    TwipsPerPixel twipsPerPixelX;
    TwipsPerPixel twipsPerPixelY;
    std::vector<TwipRect> screens;          // empty: one screen of screenSize at (primaryLeft, primaryTop)
    std::optional<TwipRect> availableRect;  // what panels leave of the primary screen
    std::int32_t primaryLeft = 0;           // the primary screen's origin while screens is empty
    std::int32_t primaryTop = 0;
    MemoFont defaultFont{"IPAGothic", 9, false, false, false, false};
    mutable int defaultFontAsked = 0;
    DateTime now;  // 2000-01-01 00:00:00 unless set
    std::string clipboard;
    std::map<std::string, TwipSize> pictures;
    std::map<std::string, std::string> files;
    bool anotherInstanceRunning = false;
    std::string tempDir;       // made for this platform, removed with it
    std::string settingsPath;  // tempDir + "/KAMIBA.INI"
    std::string stateFolder;   // tempDir + "/state"
    FakeEditor editor;

    // --- scripted answers, taken from the front; empty = cancelled
    std::deque<std::optional<MenuItem>> popupAnswers;
    std::function<std::optional<MenuItem>(int xPixels, int yPixels)> onPopup;  // when set, answers instead
    std::deque<std::optional<std::string>> inputAnswers;
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<std::optional<Rgb>> colorAnswers;
    std::deque<std::optional<std::string>> fileAnswers;

    // --- records
    struct Message {
        std::string text;
        std::string title;
        bool waited = true;  // a message box the program waited for; false for a notice
    };
    struct Prompt {
        std::string message;
        std::string title;
        std::string defaultText;
    };
    struct PopupCall {
        int x = 0;
        int y = 0;
    };
    std::vector<Message> messages;
    std::vector<std::string> errorLines;  // every ReportError, in order
    std::vector<Prompt> prompts;
    std::vector<PopupCall> popups;
    std::vector<std::pair<MemoFont, Rgb>> fontDialogs;
    std::vector<Rgb> colorDialogs;
    struct FileDialogCall {
        std::string title;
        std::string filter;
        std::string startFile;
    };
    std::vector<FileDialogCall> fileDialogs;
    std::vector<std::string> pictureLoads;
    std::vector<int> createdSlots;  // the slot of every CreateMemoWindow, in order
    std::map<MenuItem, MenuState> menuStates;
    int menuStateCalls = 0;
    std::optional<PixelRect> outline;                  // the move outline while shown
    std::vector<std::optional<PixelRect>> outlineLog;  // every show (a rect) and hide (nothing)
    bool timerEnabled = false;
    bool batchStartUp = false;
    int batchRequests = 0;
    bool batchFiles = false;
    int fileBatchRequests = 0;
    mutable std::int64_t clockMs = 0;
    std::int64_t clockStep = 0;
    std::vector<bool> timerLog;
    int beeps = 0;
    int quitCalls = 0;
    int lockCalls = 0;
    int watchCalls = 0;
    // Work handed to RunInBackground waits here until RunBackgroundWork while this is set; without it
    // the core does the work itself.
    bool holdBackgroundWork = false;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> backgroundWork;
    int finishBackgroundCalls = 0;

private:
    std::shared_ptr<std::vector<FakeMemoWindow*>> windows_;
};

}  // namespace kamiba
