#include "qt/wiring/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "design/window_design.h"
#include "qt/desktop/fonts.h"
#include "qt/desktop/program_icon.h"
#include "qt/desktop/startup.h"
#include "qt/windows/convert.h"
#include "qt/windows/dialogs.h"
#include "qt/windows/memo_window.h"
#include "qt/windows/x11_window.h"

namespace kamiba {

QtPlatform::QtPlatform(QString settingsPath)
    : tppX_(kamiba::TwipsPerPixelX()),
      tppY_(kamiba::TwipsPerPixelY()),
      settingsPath_(QFile::encodeName(settingsPath).toStdString()),
      editor_(gate_, tppX_, tppY_),
      outline_(std::make_unique<MoveOutline>()) {
    pictures_.SetTwipsPerPixel(tppX_, tppY_);
    // Each batch comes after the events that waited for it; while a dialog or the pop-up menu is
    // open the start-up waits for it to close.
    startUpBatch_.setSingleShot(true);
    QObject::connect(&startUpBatch_, &QTimer::timeout, &startUpBatch_, [this] {
        if (!gate_.Deliver([](EventSink& sink) { sink.StartUpBatch(); })) startUpBatch_.start(20);
    });
    // The windows that follow a large file from disk come in batches the same way.
    fileBatch_.setSingleShot(true);
    QObject::connect(&fileBatch_, &QTimer::timeout, &fileBatch_, [this] {
        if (!gate_.DeliverBatch([](EventSink& sink) { sink.FileBatch(); })) fileBatch_.start(20);
    });
    // The end of background work waits, as a start-up batch does, for the handler or dialog open.
    workRetry_.setSingleShot(true);
    QObject::connect(&workRetry_, &QTimer::timeout, &workRetry_, [this] { BackgroundWorkEnded(workPiece_); });
    timer_.setInterval(design::kTimerIntervalMs);
    timer_.setTimerType(Qt::CoarseTimer);
    // A tick that falls due while a dialog or the pop-up menu is open is skipped, not queued.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (gate_.Busy()) return;
        // What a tick shows concerns no memo whose pop-up menu was opened.
        popupMemo_.clear();
        gate_.Deliver([](EventSink& sink) { sink.Tick(); });
    });
}

QtPlatform::~QtPlatform() {
    {
        std::lock_guard lock(workMutex_);
        workerStop_ = true;
    }
    workWake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void QtPlatform::WorkerLoop() {
    std::unique_lock lock(workMutex_);
    for (;;) {
        workWake_.wait(lock, [this] { return workerStop_ || work_; });
        if (!work_) return;
        std::function<void()> work = std::move(work_);
        work_ = nullptr;
        const unsigned piece = workPiece_;
        lock.unlock();
        work();
        lock.lock();
        workFinished_ = piece;
        workWake_.notify_all();
        QMetaObject::invokeMethod(
            &workNotices_, [this, piece] { BackgroundWorkEnded(piece); }, Qt::QueuedConnection);
    }
}

bool QtPlatform::RunInBackground(std::function<void()> work, std::function<void()> done) {
    if (workDone_) return false;
    workDone_ = std::move(done);
    {
        std::lock_guard lock(workMutex_);
        ++workPiece_;
        work_ = std::move(work);
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
    workWake_.notify_all();
    return true;
}

void QtPlatform::BackgroundWorkEnded(unsigned piece) {
    {
        std::lock_guard lock(workMutex_);
        if (piece != workPiece_ || workFinished_ != piece || !workDone_) return;
    }
    const bool delivered = gate_.Deliver([this](EventSink&) {
        std::function<void()> done = std::move(workDone_);
        workDone_ = nullptr;
        done();
    });
    if (!delivered) workRetry_.start(20);
}

void QtPlatform::FinishBackgroundWork() {
    workRetry_.stop();
    if (!workDone_) return;
    {
        std::unique_lock lock(workMutex_);
        workWake_.wait(lock, [this] { return workFinished_ == workPiece_; });
    }
    std::function<void()> done = std::move(workDone_);
    workDone_ = nullptr;
    done();
}

TwipSize QtPlatform::ScreenSize() const {
    const TwipRect r = PrimaryScreenRect();
    return TwipSize{r.width, r.height};
}

TwipRect QtPlatform::PrimaryScreenRect() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return PixelsToTwips(screen ? screen->geometry() : QRect(0, 0, 1024, 768), tppX_, tppY_);
}

TwipRect QtPlatform::PrimaryAvailableRect() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return PixelsToTwips(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768), tppX_, tppY_);
}

std::vector<TwipRect> QtPlatform::ScreenRects() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<TwipRect> rects;
    if (primary) rects.push_back(PixelsToTwips(primary->geometry(), tppX_, tppY_));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) rects.push_back(PixelsToTwips(screen->geometry(), tppX_, tppY_));
    }
    return rects;
}

std::unique_ptr<MemoWindow> QtPlatform::CreateMemoWindow(int slot) {
    auto window = std::make_unique<QtMemoWindow>(gate_, pictures_, slot, tppX_, tppY_);
    window->Widget()->setWindowTitle(QStringLiteral("kamiba memo"));
    return window;
}

MemoFont QtPlatform::DefaultFont() const {
    MemoFont font;
    font.name = ToStdString(DefaultMemoFontFamily());
    font.size = design::kMemoFontPoints;
    return font;
}

void QtPlatform::ShowMoveOutline(const PixelRect& rect) {
    outline_->ShowAt(rect);
}

void QtPlatform::HideMoveOutline() {
    outline_->HideLater();
}

void QtPlatform::SetMenuState(MenuItem item, const MenuState& state) {
    editor_.SetMenuState(item, state);
}

std::optional<MenuItem> QtPlatform::PopupMenu(int xPixels, int yPixels) {
    EventGate::ModalScope modal(gate_);
    // The commands of the menu open their dialogs on the monitor of the memo it was opened on.
    memoPoint_ = QPoint(xPixels, yPixels);
    // The memo under the mouse, whose commands' dialogs are its own.
    QWidget* memo = QApplication::topLevelAt(*memoPoint_);
    popupMemo_ = memo && memo->objectName() == QLatin1String("Form2") ? memo : nullptr;
    return editor_.Widget().Menus().ExecPopup(QPoint(xPixels, yPixels));
}

QWidget* QtPlatform::DialogParent() const {
    if (editor_.IsVisible()) return editor_.IfMade();
    QWidget* memo = popupMemo_.data();
    return memo && memo->isVisible() ? memo : nullptr;
}

QScreen* QtPlatform::DialogScreen() const {
    if (QWidget* parent = DialogParent()) return parent->screen();
    QScreen* screen = memoPoint_ ? QGuiApplication::screenAt(*memoPoint_) : nullptr;
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

void QtPlatform::PlaceOnMemoScreen(QWidget& dialog, QSize size) const {
    QScreen* screen = DialogScreen();
    if (size.isValid()) {
        // As large as asked, but never larger than the monitor's free area.
        if (screen) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        dialog.resize(size);
    }
    // Over the editor Qt centres a dialog by itself; else in the middle of the memo's monitor, not
    // of the one under the pointer or the primary one, nor around a small memo.
    if (DialogParent() == editor_.IfMade()) return;
    if (!screen) return;
    dialog.setScreen(screen);
    if (!size.isValid()) dialog.adjustSize();
    QRect frame(QPoint(0, 0), dialog.size());
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

namespace {

// A file dialog large enough for its detailed list to show every column whole: names, sizes, kinds
// and dates.
QSize FileDialogSize(QFileDialog& dialog) {
    const QFontMetrics metrics(dialog.font());
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        const QFontMetrics columns(header->font());
        const int padding = columns.averageCharWidth() * 4;
        const QDateTime longDate(QDate(2026, 12, 28), QTime(23, 59, 59));
        const int date =
            std::max(columns.horizontalAdvance(QLocale::system().toString(longDate, QLocale::ShortFormat)),
                     columns.horizontalAdvance(dialog.locale().toString(longDate, QLocale::ShortFormat)));
        const int size = columns.horizontalAdvance(dialog.locale().formattedDataSize(1023LL * 1024 * 1024));
        if (header->count() > 3) {
            header->resizeSection(1, size + padding);
            header->resizeSection(2, columns.averageCharWidth() * 14 + padding);
            header->resizeSection(3, date + padding);
        }
        // The names take what is left.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return QSize(metrics.averageCharWidth() * 120, metrics.lineSpacing() * 30);
}

// What a window without a title of its own shows: the program's name, where Qt would show the
// name of the executable.
QString ShownTitle(const std::string& title) {
    return title.empty() ? QStringLiteral("かみば") : ToQString(title);
}

}  // namespace

void QtPlatform::MessageBox(const std::string& text, const std::string& title) {
    EventGate::ModalScope modal(gate_);
    QMessageBox box(QMessageBox::Information, ShownTitle(title), CoreTextToDisplay(text), QMessageBox::Ok,
                    DialogParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    PrepareDialog(box);
    MakeRoomForTitle(box);
    PlaceOnMemoScreen(box);
    box.exec();
}

void QtPlatform::ShowNotice(const std::string& text, const std::string& title) {
    if (auto* shown = qobject_cast<QMessageBox*>(notice_.data())) {
        shown->setText(CoreTextToDisplay(text));
        shown->raise();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, ShownTitle(title), CoreTextToDisplay(text),
                                QMessageBox::Ok, DialogParent());
    box->setObjectName(QStringLiteral("Notice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    PrepareDialog(*box);
    PlaceOnMemoScreen(*box);
    notice_ = box;
    box->show();
}

std::optional<std::string> QtPlatform::InputPrompt(const std::string& message, const std::string& title,
                                                   const std::string& defaultText) {
    EventGate::ModalScope modal(gate_);
    QInputDialog dialog(DialogParent());
    dialog.setObjectName(QStringLiteral("InputPrompt"));
    PrepareDialog(dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(ShownTitle(title));
    dialog.setLabelText(CoreTextToDisplay(message));
    dialog.setTextValue(CoreTextToDisplay(defaultText));
    // Its layout sets its own minimum size: the room for the title goes into the edit field.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        field->setMinimumWidth(TitleRoom(dialog) - margins.left() - margins.right());
    }
    PlaceOnMemoScreen(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ToStdString(dialog.textValue());
}

std::optional<FontChoice> QtPlatform::FontDialog(const MemoFont& font, Rgb colour) {
    EventGate::ModalScope modal(gate_);
    FontEffectsDialog dialog(font, colour, DialogParent());
    PrepareDialog(dialog);
    PlaceOnMemoScreen(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}

std::optional<Rgb> QtPlatform::ColorDialog(Rgb colour) {
    EventGate::ModalScope modal(gate_);
    QColorDialog dialog(ToQColor(colour), DialogParent());
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    PrepareDialog(dialog);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("色の設定"));
    PlaceOnMemoScreen(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid()) return std::nullopt;
    return FromQColor(chosen);
}

std::optional<std::string> QtPlatform::FileOpenDialog(const std::string& title, const std::string& filter,
                                                      const std::string& startFile) {
    EventGate::ModalScope modal(gate_);
    QFileDialog dialog(DialogParent(), ShownTitle(title));
    dialog.setObjectName(QStringLiteral("FileOpenDialog"));
    PrepareDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog on every desktop: a desktop's dialog would read the patterns from the old
    // descriptions (or cut them at the first bracket), and the first entry would lose the pictures
    // its description does not name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The old descriptions name their patterns already; Qt's own list after them is not shown again.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = ConvertFileFilter(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // Wide enough for every column of the detailed list to be read whole.
    PlaceOnMemoScreen(dialog, FileDialogSize(dialog));
    if (!startFile.empty()) {
        const QFileInfo start(ToQString(startFile));
        if (start.dir().exists()) dialog.setDirectory(start.dir());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return ToStdString(files.first());
}

DateTime QtPlatform::Now() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    DateTime out;
    out.date = std::chrono::year_month_day{std::chrono::year{d.year()},
                                           std::chrono::month{static_cast<unsigned>(d.month())},
                                           std::chrono::day{static_cast<unsigned>(d.day())}};
    out.hour = t.hour();
    out.minute = t.minute();
    out.second = t.second();
    return out;
}

void QtPlatform::Beep() {
    QApplication::beep();
}

std::string QtPlatform::ClipboardText() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? DisplayTextToCore(clipboard->text()) : std::string();
}

void QtPlatform::SetClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(CoreTextToDisplay(text));
}

std::optional<TwipSize> QtPlatform::LoadPicture(const std::string& path) {
    // Told by the headers: the picture itself is read when a memo shows it.
    const std::optional<QSizeF> size = pictures_.Measure(path);
    if (!size) return std::nullopt;
    const QSizeF pixels = *size;
    return TwipSize{tppX_.ToTwips(static_cast<int>(std::lround(pixels.width()))),
                    tppY_.ToTwips(static_cast<int>(std::lround(pixels.height())))};
}

std::optional<std::string> QtPlatform::ReadFileStart(const std::string& path, std::size_t maxBytes) {
    // The name is the bytes the system knows the file by, UTF-8 or not.
    const std::optional<FileBytes> file = ReadFileHead(path, static_cast<std::int64_t>(maxBytes));
    if (!file) return std::nullopt;
    return file->bytes.toStdString();
}

void QtPlatform::WatchSettingsFile() {
    watcher_.Start(SettingsPath());
}

void QtPlatform::ReportError(const std::string& line) {
    std::fprintf(stderr, "kamiba: %s\n", line.c_str());
}

bool QtPlatform::AcquireInstanceLock() {
    if (!lock_) lock_ = std::make_unique<InstanceLock>(SettingsPath());
    return lock_->Acquire();
}

std::string QtPlatform::SettingsPath() const {
    // The path stays the bytes the system gave: a name that is no UTF-8 still names the same file.
    if (settingsPath_.empty()) settingsPath_ = SettingsPathFromEnvironment();
    return settingsPath_;
}

std::string QtPlatform::StateFolder() const {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/')) return state.toStdString() + "/kamiba";
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/')) return home.toStdString() + "/.local/state/kamiba";
    return {};
}

void QtPlatform::SetTimerEnabled(bool on) {
    if (on && !timer_.isActive())
        timer_.start();
    else if (!on)
        timer_.stop();
}

bool QtPlatform::RequestStartUpBatch() {
    startUpBatch_.start(0);
    return true;
}

bool QtPlatform::RequestFileBatch() {
    fileBatch_.start(0);
    return true;
}

void QtPlatform::WaitForWindowSystem() {
    WaitForX11Server();
}

void QtPlatform::HoldMemoPaints(bool hold) {
    pictures_.HoldReads(hold);
    if (hold)
        HoldPaints();
    else
        ReleaseHeldPaints();
}

bool QtPlatform::InputWaiting() {
    return PressedWhilePaintsHeld();
}

std::int64_t QtPlatform::SteadyMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QtPlatform::Quit() {
    quitRequested_ = true;
    QCoreApplication::exit(0);
}

}  // namespace kamiba
