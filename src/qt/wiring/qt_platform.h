#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "qt/desktop/instance_lock.h"
#include "qt/desktop/settings_watcher.h"
#include "qt/events/event_sink.h"
#include "qt/pictures/pictures.h"
#include "qt/windows/editor_widget.h"
#include "qt/windows/lazy_editor.h"
#include "qt/windows/move_outline.h"

namespace kamiba {

// The platform on Qt 6 Widgets. Events reach the program through the sink given to SetEventSink.
class QtPlatform final : public Platform {
public:
    // settingsPath empty: computed from the environment and the program's folder.
    explicit QtPlatform(QString settingsPath = {});
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    void SetEventSink(EventSink* sink) { gate_.SetSink(sink); }
    EventGate& Gate() { return gate_; }
    // The pictures the memos show (tests wait for their reads).
    PictureCache& Pictures() { return pictures_; }
    // The editor window, made now if it is not yet there.
    EditorWidget& EditorWidgetRef() { return editor_.Widget(); }
    LazyEditor& LazyEditorRef() { return editor_; }
    MoveOutline& Outline() { return *outline_; }
    QTimer& Timer() { return timer_; }
    // Whether the program asked to end (it may do so before the event loop runs).
    bool QuitRequested() const { return quitRequested_; }

    TwipSize ScreenSize() const override;
    TwipRect PrimaryScreenRect() const override;
    TwipRect PrimaryAvailableRect() const override;
    TwipsPerPixel TwipsPerPixelX() const override { return tppX_; }
    TwipsPerPixel TwipsPerPixelY() const override { return tppY_; }
    std::vector<TwipRect> ScreenRects() const override;

    std::unique_ptr<MemoWindow> CreateMemoWindow(int slot) override;
    EditorWindow& Editor() override { return editor_; }
    MemoFont DefaultFont() const override;
    void ShowMoveOutline(const PixelRect& rect) override;
    void HideMoveOutline() override;

    void SetMenuState(MenuItem item, const MenuState& state) override;
    std::optional<MenuItem> PopupMenu(int xPixels, int yPixels) override;

    void MessageBox(const std::string& text, const std::string& title) override;
    void ShowNotice(const std::string& text, const std::string& title) override;
    std::optional<std::string> InputPrompt(const std::string& message, const std::string& title,
                                           const std::string& defaultText) override;
    std::optional<FontChoice> FontDialog(const MemoFont& font, Rgb colour) override;
    std::optional<Rgb> ColorDialog(Rgb colour) override;
    std::optional<std::string> FileOpenDialog(const std::string& title, const std::string& filter,
                                              const std::string& startFile) override;

    DateTime Now() const override;
    void Beep() override;
    std::string ClipboardText() const override;
    void SetClipboardText(const std::string& text) override;
    std::optional<TwipSize> LoadPicture(const std::string& path) override;
    std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes) override;
    void ReportError(const std::string& line) override;
    bool AcquireInstanceLock() override;
    std::string SettingsPath() const override;
    std::string StateFolder() const override;
    void SetTimerEnabled(bool on) override;
    void Quit() override;
    void WatchSettingsFile() override;
    SettingsWatcher& Watcher() { return watcher_; }
    bool RequestStartUpBatch() override;
    bool RequestFileBatch() override;
    void WaitForWindowSystem() override;
    bool RunInBackground(std::function<void()> work, std::function<void()> done) override;
    void FinishBackgroundWork() override;
    std::int64_t SteadyMilliseconds() const override;
    void HoldMemoPaints(bool hold) override;
    bool InputWaiting() override;

private:
    // The window a dialog belongs to: the editor while it is shown, else the memo whose pop-up menu
    // chose the command while it is shown, else none (centred on the screen).
    QWidget* DialogParent() const;
    // The monitor a dialog opens on: the editor's, else that of the memo whose pop-up menu was last
    // opened, else the one under the pointer.
    QScreen* DialogScreen() const;
    // Gives a dialog the size asked for (when valid) and centres a dialog without a window it
    // belongs to on that monitor.
    void PlaceOnMemoScreen(QWidget& dialog, QSize size = QSize()) const;

    EventGate gate_;
    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
    mutable std::string settingsPath_;  // as bytes of the file system
    LazyEditor editor_;
    std::unique_ptr<MoveOutline> outline_;
    QTimer timer_;
    PictureCache pictures_;
    std::unique_ptr<InstanceLock> lock_;
    SettingsWatcher watcher_{gate_};
    bool quitRequested_ = false;
    QTimer startUpBatch_;
    QTimer fileBatch_;
    // The background work: one thread, made at the first piece, that waits for the next; what runs
    // after the piece on the event thread, and which piece it is (a late word from an earlier one is
    // ignored).
    void BackgroundWorkEnded(unsigned piece);
    void WorkerLoop();
    std::thread worker_;
    std::mutex workMutex_;
    std::condition_variable workWake_;
    std::function<void()> work_;  // the piece waiting for the thread
    unsigned workFinished_ = 0;   // the last piece the thread has finished
    bool workerStop_ = false;
    std::function<void()> workDone_;
    unsigned workPiece_ = 0;
    QObject workNotices_;
    QTimer workRetry_;
    QPointer<QWidget> notice_;
    std::optional<QPoint> memoPoint_;
    QPointer<QWidget> popupMemo_;
};

}  // namespace kamiba
