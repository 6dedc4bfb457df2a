#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kamiba {

struct Program;

// What the window system reports to the program. The running program forwards every event to the
// core's handlers; tests record them instead.
class EventSink {
public:
    virtual ~EventSink() = default;
    // A menu item of the editor's menu bar was clicked.
    virtual void MenuCommand(MenuItem item) = 0;
    // Mouse press on a memo's text area (x, y in twips relative to the text area).
    virtual void LabelMouseDown(int slot, MouseButton button, int shift, int x, int y) = 0;
    // Mouse move over a memo's text area, or while it holds the pointer.
    virtual void LabelMouseMove(int slot, int buttons, int shift, int x, int y) = 0;
    // Mouse release on a memo's text area.
    virtual void LabelMouseUp(int slot, MouseButton button, int shift, int x, int y) = 0;
    // Double-click on a memo's text area.
    virtual void LabelDoubleClick(int slot) = 0;
    // Mouse press on a memo's band (x, y in twips of the window).
    virtual void BandMouseDown(int slot, MouseButton button, int shift, int x, int y) = 0;
    // Mouse move over a memo's band, or while it holds the pointer.
    virtual void BandMouseMove(int slot, int buttons, int shift, int x, int y) = 0;
    // Mouse release on a memo's band.
    virtual void BandMouseUp(int slot, MouseButton button, int shift, int x, int y) = 0;
    // A memo window paints: the program draws its border and lock mark.
    virtual void MemoPaint(int slot, MemoPainter& painter) = 0;
    // Files from the file manager were dropped on a memo.
    virtual void FilesDropped(int slot, const std::vector<std::string>& paths) = 0;
    // The periodic timer fired.
    virtual void Tick() = 0;
    // The editor became the active window.
    virtual void EditorActivated() = 0;
    // The editor stopped being the active window.
    virtual void EditorDeactivated() = 0;
    // The editor's size changed.
    virtual void EditorResized() = 0;
    // The editor was closed; systemShutdown when the session is ending.
    virtual void EditorClosed(bool systemShutdown) = 0;
    // The settings file or its folder changed and has settled; false asks to be told again soon.
    virtual bool SettingsFileChanged() { return true; }
    // The start-up's next batch of memos is due.
    virtual void StartUpBatch() {}
    // The next batch of memo windows that follow a settings file applied from disk is due.
    virtual void FileBatch() {}
    // Whether a memo window went where a drag's release asked it to (screen pixels).
    virtual void MemoMoveAnswered(int /*slot*/, PixelPoint /*asked*/, bool /*wentThere*/) {}
};

// Forwards every event to the core's handlers for one program.
class ProgramEvents final : public EventSink {
public:
    explicit ProgramEvents(Program& program) : program_(program) {}

    void MenuCommand(MenuItem item) override;
    void LabelMouseDown(int slot, MouseButton button, int shift, int x, int y) override;
    void LabelMouseMove(int slot, int buttons, int shift, int x, int y) override;
    void LabelMouseUp(int slot, MouseButton button, int shift, int x, int y) override;
    void LabelDoubleClick(int slot) override;
    void BandMouseDown(int slot, MouseButton button, int shift, int x, int y) override;
    void BandMouseMove(int slot, int buttons, int shift, int x, int y) override;
    void BandMouseUp(int slot, MouseButton button, int shift, int x, int y) override;
    void MemoPaint(int slot, MemoPainter& painter) override;
    void FilesDropped(int slot, const std::vector<std::string>& paths) override;
    void Tick() override;
    void EditorActivated() override;
    void EditorDeactivated() override;
    void EditorResized() override;
    void EditorClosed(bool systemShutdown) override;
    bool SettingsFileChanged() override;
    void StartUpBatch() override;
    void FileBatch() override;
    void MemoMoveAnswered(int slot, PixelPoint asked, bool wentThere) override;

private:
    Program& program_;
};

// Delivers events to the sink so that no handler runs inside another: while a modal dialog or the
// pop-up menu runs its own event loop, or a handler is running, events from the loop are dropped.
// Paints and resizes are exempt: they only draw or lay out, and the core relies on a resize taking
// effect inside the call that moved the window.
class EventGate {
public:
    void SetSink(EventSink* sink) { sink_ = sink; }
    EventSink* Sink() const { return sink_; }

    // Whether a modal thing is open or a handler is running.
    bool Busy() const { return modalDepth_ > 0 || handlerDepth_ > 0; }

    // Runs f(sink) unless the gate is busy; false when the event was dropped.
    template <typename F>
    bool Deliver(F&& f) {
        if (!sink_ || Busy()) return false;
        Depth guard(handlerDepth_);
        f(*sink_);
        return true;
    }

    // As Deliver, for a batch from a timer of the platform's own: no window's own event is under way,
    // so windows taken down in it may be deleted at once (MayDeleteWindows).
    template <typename F>
    bool DeliverBatch(F&& f) {
        if (!sink_ || Busy()) return false;
        Depth guard(handlerDepth_);
        Depth batch(batchDepth_);
        f(*sink_);
        return true;
    }
    // Whether a window may be deleted now: no handler runs but a batch's (a handler may run inside
    // the window's own event, which must end first).
    bool MayDeleteWindows() const { return modalDepth_ == 0 && handlerDepth_ == batchDepth_; }

    // Runs f(sink) even inside another handler or a modal loop (paints and resizes).
    template <typename F>
    void DeliverAlways(F&& f) {
        if (!sink_) return;
        Depth guard(handlerDepth_);
        f(*sink_);
    }

    // Marks a modal dialog or menu as open for the lifetime of the object.
    class ModalScope {
    public:
        explicit ModalScope(EventGate& gate) : gate_(gate) { ++gate_.modalDepth_; }
        ~ModalScope() { --gate_.modalDepth_; }
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        EventGate& gate_;
    };

private:
    struct Depth {
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        int& depth;
    };

    EventSink* sink_ = nullptr;
    int modalDepth_ = 0;
    int handlerDepth_ = 0;
    int batchDepth_ = 0;
};

}  // namespace kamiba
