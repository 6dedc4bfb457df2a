#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/colour.h"
#include "common/date_time.h"
#include "common/twips.h"
#include "design/menu_tree.h"
#include "store/memo.h"

// The one interface through which the core reaches the window system. Lengths are twips unless a
// name says pixels; colours are RGB with red in the low byte; text is UTF-8.
namespace kamiba {

struct MenuState {
    bool checked = false;
    bool enabled = true;
    bool visible = true;

    friend bool operator==(const MenuState&, const MenuState&) = default;
};

// Drawing on a memo window's surface, in twips of the window's own coordinates.
class MemoPainter {
public:
    virtual ~MemoPainter() = default;
    // A line from (x1, y1) to (x2, y2) with a pen penPixels wide.
    virtual void Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) = 0;
    // A filled box with corners (x1, y1) and (x2, y2).
    virtual void FillBox(int x1, int y1, int x2, int y2, Rgb colour) = 0;
    // Text with its top-left corner at (x, y), in the given font.
    virtual void Text(int x, int y, const std::string& text, const MemoFont& font, Rgb colour) = 0;
    // Width and height of text in the given font.
    virtual TwipSize TextSize(const std::string& text, const MemoFont& font) = 0;
};

// One memo on the desktop: a borderless top-level window that shows what the core tells it.
class MemoWindow {
public:
    virtual ~MemoWindow() = default;
    // Outer geometry in twips (the window has no frame).
    virtual void SetGeometry(const TwipRect& rect) = 0;
    // Outer geometry in screen pixels, for the final move of a drag.
    virtual void SetPixelGeometry(int left, int top, int width, int height) = 0;
    // Asks the window system to move and size the window in screen pixels. True when the window tells
    // later whether it went there (OnMemoMoveAnswered with the place asked): a window manager may
    // refuse the move or put the window elsewhere. False when it was placed at once.
    virtual bool AskPixelGeometry(int left, int top, int width, int height) {
        SetPixelGeometry(left, top, width, height);
        return false;
    }
    // Where the window system shows the window's top-left corner now, in screen pixels, as it last
    // reported: a window manager may have placed the window elsewhere or refused a move. Nothing
    // while the window is hidden or where the window system does not say.
    virtual std::optional<PixelPoint> ShownTopLeft() const { return std::nullopt; }
    // Maps the window on the screen.
    virtual void Show() = 0;
    // Unmaps the window.
    virtual void Hide() = 0;
    // Background colour of the whole window.
    virtual void SetBackColor(Rgb colour) = 0;
    // The shown text, drawn transparently over the background inside the text area.
    virtual void SetText(const std::string& text) = 0;
    // Text colour.
    virtual void SetTextColor(Rgb colour) = 0;
    // Text font with all six attributes.
    virtual void SetFont(const MemoFont& font) = 0;
    // Text alignment inside the text area.
    virtual void SetAlignment(Alignment alignment) = 0;
    // Text area and picture rectangle, in twips of the window's coordinates.
    virtual void SetContentRect(const TwipRect& rect) = 0;
    // The picture from this file stretched over the content rectangle; "" removes it.
    virtual void SetPicture(const std::string& path) = 0;
    // Asks for a repaint; the platform then calls the core's paint handler with a painter.
    virtual void Repaint() = 0;
    // Keeps the window above all normal windows, or not, without re-creating or hiding it.
    virtual void SetTopmost(bool on) = 0;
    // Mouse pointer shape over the window.
    virtual void SetPointer(PointerShape shape) = 0;
    // Whether files dragged from the file manager may be dropped on the window.
    virtual void SetAcceptDrops(bool on) = 0;
    // Empties the persistent drawing (the picture calendar) kept under the text.
    virtual void ClearCanvas() = 0;
    // The persistent drawing surface; what is drawn there stays until ClearCanvas.
    virtual MemoPainter& Canvas() = 0;
};

// The editor window: caption, edit box, menu bar; it owns the pop-up menu.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    // Maps and raises the window.
    virtual void Show() = 0;
    // Unmaps the window.
    virtual void Hide() = 0;
    // Whether the window is mapped.
    virtual bool IsVisible() const = 0;
    // Whether the window is the active window.
    virtual bool IsActive() const = 0;
    // Window caption.
    virtual void SetCaption(const std::string& caption) = 0;
    // Outer geometry in twips, including the frame.
    virtual TwipRect Geometry() const = 0;
    // Moves and sizes the outer window in twips.
    virtual void SetGeometry(const TwipRect& rect) = 0;
    // Where a window manager put the window when it was last shown or placed, elsewhere than the
    // program placed it (or sized it otherwise: a tiling one fills the screen with it): the outer
    // geometry then. Nothing where it stood as placed, before it is shown, or where the window system
    // does not say.
    virtual std::optional<TwipRect> FirstShownGeometry() const { return std::nullopt; }
    // Size of the client area below the menu bar, in twips.
    virtual TwipSize ClientSize() const = 0;
    // Size of the edit box, in twips.
    virtual TwipSize TextBoxSize() const = 0;
    // Places the edit box inside the client area.
    virtual void SetTextBoxRect(const TwipRect& rect) = 0;
    // The edit box text.
    virtual std::string Text() const = 0;
    // Replaces the edit box text and puts the caret at its end.
    virtual void SetText(const std::string& text) = 0;
    // Selects the whole edit box text, so that typing replaces it.
    virtual void SelectAllText() = 0;
    // Edit box font.
    virtual void SetFont(const MemoFont& font) = 0;
    // Edit box background and text colours.
    virtual void SetColors(Rgb back, Rgb fore) = 0;
};

// Result of the font dialog.
struct FontChoice {
    MemoFont font;
    Rgb colour = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- screen
    // Primary screen size in twips.
    virtual TwipSize ScreenSize() const = 0;
    // Primary screen rectangle in twips of the virtual desktop (it need not start at 0, 0).
    virtual TwipRect PrimaryScreenRect() const = 0;
    // The part of the primary screen that panels and docks leave free (all of it without them), in
    // twips of the virtual desktop.
    virtual TwipRect PrimaryAvailableRect() const = 0;
    // Twips per pixel horizontally, exactly (7.5 at 192 DPI is not rounded).
    virtual TwipsPerPixel TwipsPerPixelX() const = 0;
    // Twips per pixel vertically.
    virtual TwipsPerPixel TwipsPerPixelY() const = 0;
    // Rectangles of all screens, in twips of the virtual desktop, the primary screen first.
    virtual std::vector<TwipRect> ScreenRects() const = 0;

    // --- windows
    // A new, hidden memo window for a memo slot; its events carry the slot.
    virtual std::unique_ptr<MemoWindow> CreateMemoWindow(int slot) = 0;
    // The one editor window.
    virtual EditorWindow& Editor() = 0;
    // Default text font of a new memo and of the editor.
    virtual MemoFont DefaultFont() const = 0;
    // Shows the move outline (a one-pixel ring) at this screen rectangle, moving it if shown.
    virtual void ShowMoveOutline(const PixelRect& rect) = 0;
    // Removes the move outline.
    virtual void HideMoveOutline() = 0;

    // --- menus
    // Mirrors the check, enabled and visible state of one menu item.
    virtual void SetMenuState(MenuItem item, const MenuState& state) = 0;
    // Shows the memo pop-up menu at a screen position in pixels; returns the chosen command.
    virtual std::optional<MenuItem> PopupMenu(int xPixels, int yPixels) = 0;

    // --- modal things
    // Message box with the information icon and an OK button.
    virtual void MessageBox(const std::string& text, const std::string& title) = 0;
    // The same message box without waiting for the user: the program goes on while it is shown, and
    // a second one while the first is still shown takes its place.
    virtual void ShowNotice(const std::string& text, const std::string& title) { MessageBox(text, title); }
    // One-line input prompt; nothing when cancelled.
    virtual std::optional<std::string> InputPrompt(const std::string& message, const std::string& title,
                                                   const std::string& defaultText) = 0;
    // Font dialog with effects (strikethrough, underline, colour); nothing when cancelled.
    virtual std::optional<FontChoice> FontDialog(const MemoFont& font, Rgb colour) = 0;
    // Colour dialog; nothing when cancelled.
    virtual std::optional<Rgb> ColorDialog(Rgb colour) = 0;
    // File-open dialog; filter in the form "description|patterns|..."; it opens on startFile (its
    // folder, with the file selected; "" for the default place); nothing when cancelled.
    virtual std::optional<std::string> FileOpenDialog(const std::string& title, const std::string& filter,
                                                      const std::string& startFile) = 0;

    // --- services
    // Current local date and time.
    virtual DateTime Now() const = 0;
    // The default beep.
    virtual void Beep() = 0;
    // Clipboard plain text.
    virtual std::string ClipboardText() const = 0;
    // Replaces the clipboard text.
    virtual void SetClipboardText(const std::string& text) = 0;
    // Loads a picture file (bitmap, RLE bitmap, icon, metafile, and the common modern formats); its
    // own size in twips, or nothing when it is no readable picture.
    virtual std::optional<TwipSize> LoadPicture(const std::string& path) = 0;
    // Up to maxBytes from the start of a file; nothing when it cannot be read.
    virtual std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes) = 0;
    // Writes one line about a failure to the program's error output (standard error), for whoever
    // started the program; the user is told in a message box as well.
    virtual void ReportError(const std::string& line) = 0;
    // Takes the single-instance lock; false when another instance holds it.
    virtual bool AcquireInstanceLock() = 0;
    // Full path of the settings file.
    virtual std::string SettingsPath() const = 0;
    // The folder of this user's own state on this computer (what the program knows about the
    // versions of the settings file it read and wrote); empty: none, that knowledge is not kept.
    virtual std::string StateFolder() const { return {}; }
    // Starts watching the settings file and its folder; each change, once the file has settled,
    // reaches the core as OnSettingsFileChanged (deferred while a modal thing is open).
    virtual void WatchSettingsFile() {}
    // Starts or stops the periodic timer (2500 ms).
    virtual void SetTimerEnabled(bool on) = 0;
    // Runs work on another thread, then done on the event thread once no handler or modal thing is
    // running; false when the platform cannot, and the caller does the work itself. The core hands
    // over one piece of work at a time.
    virtual bool RunInBackground(std::function<void()> work, std::function<void()> done) {
        (void)work;
        (void)done;
        return false;
    }
    // Waits for the work handed to RunInBackground and runs its done before returning, inside the
    // handler that calls it (the program is ending).
    virtual void FinishBackgroundWork() {}
    // Ends the program once the current handler returns.
    virtual void Quit() = 0;
    // Asks for a StartUpBatch event from the event loop once the events already waiting are
    // handled (and no handler or modal thing is running); false when the platform cannot, and the
    // caller goes on at once.
    virtual bool RequestStartUpBatch() { return false; }
    // Asks, in the same way, for a FileBatch event: the next batch of memo windows that follow a
    // large settings file applied from disk. False when the platform cannot, and the caller does
    // all of that work at once.
    virtual bool RequestFileBatch() { return false; }
    // Waits until the window system has carried out the window requests sent so far, so that a batch
    // of window work is timed by what it costs there as well (a server may take far longer to take
    // windows down than the program takes to ask).
    virtual void WaitForWindowSystem() {}
    // Milliseconds of a steady clock, for how long a batch of the start-up has run; a platform
    // without one gives 0, and its batches end by their count alone.
    virtual std::int64_t SteadyMilliseconds() const { return 0; }
    // While held (true), memo windows shown since are painted only once they are let go (false),
    // all together, as when they are shown at once, so that the event loop between batches answers
    // the user without painting first. The start-up holds them until its first kFirstStartUpBatch
    // memos are shown.
    virtual void HoldMemoPaints(bool hold) { (void)hold; }
    // Whether the user pressed a mouse button anywhere since the last call while memo paints are
    // held: the start-up's batch then ends at once, so that the event loop answers the click.
    virtual bool InputWaiting() { return false; }
};

}  // namespace kamiba
