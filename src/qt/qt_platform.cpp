/*
 * Gives the program its screens, windows, dialogs, clock, clipboard and files by way of Qt, with
 * screen and picture sizes in twips. Timer events reach the program through gate_, and the modal
 * calls hold an EventGate::ModalScope while their nested event loop runs, so that no tick or
 * start-up batch comes in meanwhile. PopupMenu remembers where the menu was opened, and later
 * dialogs choose their monitor by that point when the editor is not visible. A dialog gets its
 * flags and its place before it is run, and a cancelled choice gives nullopt.
 */
#include "qt/qt_platform.h"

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
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <cmath>

#include "design/window_design.h"
#include "qt/convert.h"
#include "qt/dialogs.h"
#include "qt/fonts.h"
#include "qt/memo_widget.h"
#include "qt/program_icon.h"
#include "qt/startup.h"

namespace kamiba {

// An empty settingsPath is allowed: SettingsPath() then finds the path when it is first asked for.
// editor_ takes the values of tppX_ and tppY_, so the class must declare those two before it.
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
        // Deliver answers false while the gate is closed; the batch is then tried again after 20
        // ms, and so on until it gets through.
        if (!gate_.Deliver([](EventSink& sink) { sink.StartUpBatch(); })) startUpBatch_.start(20);
    });
    timer_.setInterval(design::kTimerIntervalMs);
    // A coarse timer may fire about 5% early or late, so ticks are no exact measure of time.
    timer_.setTimerType(Qt::CoarseTimer);
    // A tick that falls due while a dialog or the pop-up menu is open is skipped, not queued.
    QObject::connect(&timer_, &QTimer::timeout, &timer_,
                     [this] { gate_.Deliver([](EventSink& sink) { sink.Tick(); }); });
}

// Defined here, where MoveOutline and InstanceLock are complete types, which unique_ptr needs to
// delete them.
QtPlatform::~QtPlatform() = default;

TwipSize QtPlatform::ScreenSize() const {
    const TwipRect r = PrimaryScreenRect();
    return TwipSize{r.width, r.height};
}

TwipRect QtPlatform::PrimaryScreenRect() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen connected a size of 1024 by 768 pixels is assumed; at 15 twips per pixel that
    // is 15360 by 11520.
    return PixelsToTwips(screen ? screen->geometry() : QRect(0, 0, 1024, 768), tppX_, tppY_);
}

std::vector<TwipRect> QtPlatform::ScreenRects() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<TwipRect> rects;
    // The primary screen comes first, and the loop skips it so that it is not listed twice.
    // Without any screen the list is empty, unlike PrimaryScreenRect, which falls back to a fixed
    // size.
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
    font.name = ToStdString(JapaneseFontFamily());
    font.size = 9;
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
    return editor_.Widget().Menus().ExecPopup(QPoint(xPixels, yPixels));
}

QWidget* QtPlatform::DialogParent() const {
    // Null when the editor is hidden or was not made; the dialog is then a window without a
    // parent, and PlaceOnMemoScreen has to position it.
    return editor_.IsVisible() ? editor_.IfMade() : nullptr;
}

QScreen* QtPlatform::DialogScreen() const {
    if (QWidget* parent = DialogParent()) return parent->screen();
    // screenAt gives null for a point on no monitor, for instance when one was unplugged since the
    // menu was opened; the pointer's monitor and then the primary one take its place. The result
    // is still null when there is no screen at all.
    QScreen* screen = memoPoint_ ? QGuiApplication::screenAt(*memoPoint_) : nullptr;
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

void QtPlatform::PlaceOnMemoScreen(QWidget& dialog) const {
    // Over the editor Qt centres a dialog by itself; without it, on the memo's monitor, not the one
    // under the pointer or the primary one.
    if (DialogParent()) return;
    QScreen* screen = DialogScreen();
    if (!screen) return;
    dialog.setScreen(screen);
    // The size must be settled before centring, so callers set their labels and texts first. On an
    // available area of 1920 by 1040 at the origin, a dialog of 400 by 200 goes to (760, 420).
    dialog.adjustSize();
    QRect frame(QPoint(0, 0), dialog.size());
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

namespace {

// A dialog stays above memos that are kept on top, so that it is never hidden behind one, and carries
// the program's icon (memo windows carry none: an icon on each would cost the X server several
// pixmaps per memo, and the program an idle timer).
void PrepareDialog(QWidget& dialog) {
    // Changing a window flag hides a widget that is already shown, so this has to come before
    // exec().
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setWindowIcon(ProgramIcon());
}

}  // namespace

void QtPlatform::MessageBox(const std::string& text, const std::string& title) {
    // Declared before the dialog and so destroyed after it: the gate stays closed until the dialog
    // is gone. The other dialogs keep the same order.
    EventGate::ModalScope modal(gate_);
    QMessageBox box(QMessageBox::Information, ToQString(title), CoreTextToDisplay(text), QMessageBox::Ok,
                    DialogParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    PrepareDialog(box);
    PlaceOnMemoScreen(box);
    box.exec();
}

std::optional<std::string> QtPlatform::InputPrompt(const std::string& message, const std::string& title,
                                                   const std::string& defaultText) {
    EventGate::ModalScope modal(gate_);
    QInputDialog dialog(DialogParent());
    dialog.setObjectName(QStringLiteral("InputPrompt"));
    PrepareDialog(dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(ToQString(title));
    dialog.setLabelText(CoreTextToDisplay(message));
    dialog.setTextValue(CoreTextToDisplay(defaultText));
    PlaceOnMemoScreen(dialog);
    // Cancelling gives nullopt, while accepting an empty field gives an empty string; callers can
    // tell the two apart.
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
    // With Qt's own dialog, the flag, icon and position set on this widget apply to the window the
    // user sees.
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
    QFileDialog dialog(DialogParent(), ToQString(title));
    dialog.setObjectName(QStringLiteral("FileOpenDialog"));
    PrepareDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = ConvertFileFilter(filter);
    // Without filters from the caller, the dialog keeps Qt's default, which shows all files.
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    PlaceOnMemoScreen(dialog);
    if (!startFile.empty()) {
        const QFileInfo start(ToQString(startFile));
        // The directory is set first, as the bare file name after it is looked up there:
        // "/data/a.png" opens /data and selects a.png. If the directory is gone, the name alone is
        // still offered.
        if (start.dir().exists()) dialog.setDirectory(start.dir());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return ToStdString(files.first());
}

DateTime QtPlatform::Now() const {
    // Date and time come from one reading. Two readings around midnight could join the old date to
    // 00:00:00 of the new day.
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
    const QImage image = pictures_.Load(ToQString(path));
    if (image.isNull()) return std::nullopt;
    // A metafile's picture carries a device pixel ratio: its own size is the device-independent one.
    const QSizeF pixels = image.deviceIndependentSize();
    // An image 200 pixels wide with a ratio of 2 counts as 100, which at 15 twips per pixel is
    // 1500. Rounding keeps a width of 99.6 from becoming 99.
    return TwipSize{tppX_.ToTwips(static_cast<int>(std::lround(pixels.width()))),
                    tppY_.ToTwips(static_cast<int>(std::lround(pixels.height())))};
}

std::optional<std::string> QtPlatform::ReadFileStart(const std::string& path, std::size_t maxBytes) {
    const QString name = ToQString(path);
    // Directories, pipes and devices are turned away before the open, which could block on a pipe
    // without a writer.
    if (!QFileInfo(name).isFile()) return std::nullopt;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.read(static_cast<qint64>(maxBytes));
    // An empty file is no failure and gives an empty string; only no bytes together with an error
    // gives nullopt.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

bool QtPlatform::AcquireInstanceLock() {
    // The lock object is made once, with the path of that moment, and kept in the member, so later
    // calls ask the same lock again.
    if (!lock_) lock_ = std::make_unique<InstanceLock>(SettingsPath());
    return lock_->Acquire();
}

std::string QtPlatform::SettingsPath() const {
    // The path stays the bytes the system gave: a name that is no UTF-8 still names the same file.
    if (settingsPath_.empty()) settingsPath_ = SettingsPathFromEnvironment();
    return settingsPath_;
}

void QtPlatform::SetTimerEnabled(bool on) {
    // Starting a running timer would begin its interval anew, so repeated calls with true would
    // keep putting the next tick off.
    if (on && !timer_.isActive())
        timer_.start();
    else if (!on)
        timer_.stop();
}

bool QtPlatform::RequestStartUpBatch() {
    // The batch runs when control is back in the event loop, not inside this call. A second
    // request before then restarts the timer, so both end in one batch.
    startUpBatch_.start(0);
    return true;
}

void QtPlatform::Quit() {
    // exit() does nothing while no event loop runs, so the flag keeps a request that comes before
    // that.
    quitRequested_ = true;
    QCoreApplication::exit(0);
}

}  // namespace kamiba
