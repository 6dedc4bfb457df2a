#include "qt/windows/memo_widget.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <optional>
#include <utility>

#include "design/window_design.h"
#include "qt/desktop/fonts.h"
#include "qt/windows/convert.h"
#include "qt/windows/memo_accessible.h"
#include "qt/windows/memo_painter.h"
#include "qt/windows/native_move.h"
#include "qt/windows/x11_window.h"

namespace kamiba {

namespace {

std::optional<MouseButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return MouseButton::Left;
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

int ButtonsOf(Qt::MouseButtons buttons) {
    int sum = 0;
    if (buttons & Qt::LeftButton) sum += static_cast<int>(MouseButton::Left);
    if (buttons & Qt::RightButton) sum += static_cast<int>(MouseButton::Right);
    if (buttons & Qt::MiddleButton) sum += static_cast<int>(MouseButton::Middle);
    return sum;
}

int ShiftOf(Qt::KeyboardModifiers modifiers) {
    int sum = 0;
    if (modifiers & Qt::ShiftModifier) sum += kShiftMask;
    if (modifiers & Qt::ControlModifier) sum += kCtrlMask;
    if (modifiers & Qt::AltModifier) sum += kAltMask;
    return sum;
}

Qt::CursorShape CursorOf(PointerShape shape) {
    switch (shape) {
        case PointerShape::SizeNESW:
            return Qt::SizeBDiagCursor;
        case PointerShape::SizeNS:
            return Qt::SizeVerCursor;
        case PointerShape::SizeNWSE:
            return Qt::SizeFDiagCursor;
        case PointerShape::SizeWE:
            return Qt::SizeHorCursor;
        case PointerShape::Default:
            break;
    }
    return Qt::ArrowCursor;
}

// The local file a file URL names, as the bytes of its name: a name that is no UTF-8 stays the
// name of its file. Nothing for another URL.
std::optional<std::string> LocalFileBytes(const QByteArray& uri) {
    QByteArray rest = uri.trimmed();
    if (!rest.toLower().startsWith("file:")) return std::nullopt;
    rest = rest.mid(5);
    if (rest.startsWith("//")) {
        // file://host/path: only this machine's files.
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0) return std::nullopt;
        const QByteArray host = rest.mid(2, slash - 2);
        if (!host.isEmpty() && host.toLower() != "localhost") return std::nullopt;
        rest = rest.mid(slash);
    }
    if (!rest.startsWith('/')) return std::nullopt;
    if (const qsizetype mark = rest.indexOf('#'); mark >= 0) rest.truncate(mark);
    if (const qsizetype mark = rest.indexOf('?'); mark >= 0) rest.truncate(mark);
    return QByteArray::fromPercentEncoding(rest).toStdString();
}

std::vector<std::string> LocalFiles(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (!mime) return paths;
    // The list as the drag source wrote it: Qt's URLs would turn bytes that are no UTF-8 into
    // replacement characters, and the file would never be found.
    const QString kUriList = QStringLiteral("text/uri-list");
    if (mime->hasFormat(kUriList)) {
        for (const QByteArray& line : mime->data(kUriList).split('\n')) {
            if (line.trimmed().startsWith('#')) continue;
            if (std::optional<std::string> path = LocalFileBytes(line)) paths.push_back(std::move(*path));
        }
        if (!paths.empty()) return paths;
    }
    if (!mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) paths.push_back(ToStdString(url.toLocalFile()));
    }
    return paths;
}

}  // namespace

MemoWidget::MemoWidget(EventGate& gate, int slot, TwipsPerPixel tppX, TwipsPerPixel tppY)
    // An ordinary top-level window: window managers hide utility windows of an inactive program
    // (KWin by default) and place transient ones themselves (Qt makes a tool window transient for its
    // group leader). It is kept out of the task list, the pager and window switching when shown.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      gate_(&gate),
      slot_(slot),
      tppX_(tppX),
      tppY_(tppY) {
    InstallMemoAccessibility();
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(false);
    setObjectName(QStringLiteral("Form2"));
    // The family comes with the memo's font (SetMemoFont) before the window is shown: finding the
    // default one would read the font configuration before the first memo is on the screen.
    font_.setPointSizeF(design::kMemoFontPoints);
    UseMemoHinting(font_);
    SetTwipGeometry(design::kMemoRect);
}

void MemoWidget::SetTwipGeometry(const TwipRect& rect) {
    const QRect pixels = TwipsToPixels(rect, tppX_, tppY_);
    // A pure move of a shown memo (an arrangement moves hundreds at once) goes straight to the
    // window system; a change of size, or a hidden window, goes through Qt.
    if (pixels.size() == size() && MoveShownWindowNatively(*this, pixels.topLeft())) return;
    SetPixelGeometry(pixels);
}

void MemoWidget::SetPixelGeometry(const QRect& pixels) {
    // A tiling window manager (sway) floats a window whose least and greatest sizes are one: the
    // window's size hints are its size, following every size the program gives it. They are opened
    // around both sizes first, so that Qt neither keeps the old size nor resizes before the move.
    const QSize now = size();
    const QSize wanted = pixels.size();
    if (now != wanted || minimumSize() != wanted || maximumSize() != wanted) {
        setMinimumSize(now.boundedTo(wanted).boundedTo(minimumSize()));
        setMaximumSize(now.expandedTo(wanted).expandedTo(maximumSize()));
    }
    setGeometry(pixels);
    setMinimumSize(wanted);
    setMaximumSize(wanted);
}

bool MemoWidget::AskPixelGeometry(const QRect& pixels) {
    QWindow* window = windowHandle();
    if (!isVisible() || !window) {
        SetPixelGeometry(pixels);
        return false;
    }
    if (!moveWait_) {
        moveWait_ = new QTimer(this);
        moveWait_->setSingleShot(true);
        connect(moveWait_, &QTimer::timeout, this, [this] { AnswerMove(moveAnswer_.value_or(false)); });
    }
    // Only the window system moves the native window (QWindow), so a move event there is its answer.
    window->removeEventFilter(this);
    window->installEventFilter(this);
    moveAsked_ = pixels.topLeft();
    moveAnswer_.reset();
    SetPixelGeometry(pixels);
    moveWait_->start(kMoveAnswerMs);
    return true;
}

void MemoWidget::AnswerMove(bool wentThere) {
    if (!moveAsked_) return;
    moveAnswer_ = wentThere;
    if (windowHandle()) windowHandle()->removeEventFilter(this);
    const int slot = slot_;
    const PixelPoint asked{moveAsked_->x(), moveAsked_->y()};
    if (gate_ && !gate_->Deliver([&](EventSink& sink) { sink.MemoMoveAnswered(slot, asked, wentThere); })) {
        // A dialog or the pop-up is open: the answer waits for it.
        moveWait_->start(50);
        return;
    }
    moveAsked_.reset();
    moveAnswer_.reset();
    moveWait_->stop();
}

bool MemoWidget::eventFilter(QObject* watched, QEvent* event) {
    if (moveAsked_ && watched == windowHandle() && event->type() == QEvent::Move &&
        static_cast<QMoveEvent*>(event)->pos() == *moveAsked_)
        AnswerMove(true);
    return QWidget::eventFilter(watched, event);
}

// Each setter repaints only on a real change: a tick sends a macro memo only what changed, and a
// window that is told what it already shows must cost nothing on screen.
void MemoWidget::SetBackColor(Rgb colour) {
    const QColor c = ToQColor(colour);
    if (c == back_) return;
    back_ = c;
    update();
}

void MemoWidget::SetShownText(const QString& text) {
    if (text == text_) return;
    const QString before = std::exchange(text_, text);
    update();
    // A screen reader that holds the memo hears of its new text; nothing is built while none runs.
    if (QAccessible::isActive()) {
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleTextUpdateEvent changed(this, 0, before, text_);
        QAccessible::updateAccessibility(&changed);
    }
}

void MemoWidget::SetTextColor(Rgb colour) {
    const QColor c = ToQColor(colour);
    if (c == textColour_) return;
    textColour_ = c;
    update();
}

void MemoWidget::SetMemoFont(const MemoFont& font) {
    const QFont f = ToQFont(font);
    if (f == font_) return;
    font_ = f;
    update();
}

void MemoWidget::SetTextAlignment(Alignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    update();
}

void MemoWidget::SetContentRect(const TwipRect& rect) {
    content_ = rect;
    contentSet_ = true;
    AskPicture();
    update();
}

void MemoWidget::SetPicture(const QImage& image) {
    picture_ = image;
    pictureKept_.reset();
    pictureRelease_.stop();
    picturePath_.clear();
    pictureAsked_ = {};
    update();
}

void MemoWidget::ShowPictureFile(PictureCache& pictures, const std::string& path) {
    // Asked again also for the same name: the file may have changed.
    const std::string before = picturePath_;
    const QSize asked = pictureAsked_;
    const bool waiting = pictureWaiting_;
    pictures_ = &pictures;
    picturePath_ = path;
    pictureAsked_ = {};
    pictureWaiting_ = false;
    if (AskPicture() == PictureCache::Outcome::Unreadable) {
        picturePath_ = before;
        pictureAsked_ = asked;
        pictureWaiting_ = waiting;
    }
}

PictureCache::Outcome MemoWidget::AskPicture() {
    if (!pictures_ || picturePath_.empty()) return PictureCache::Outcome::Shown;
    const qreal ratio = devicePixelRatioF();
    const QSize content = ContentPixels().size();
    const QSize wanted(static_cast<int>(std::ceil(content.width() * ratio)),
                       static_cast<int>(std::ceil(content.height() * ratio)));
    // One read at a time: a resize asks again when the one running has ended.
    if (wanted.isEmpty() || wanted == pictureAsked_ || pictureWaiting_) return PictureCache::Outcome::Shown;
    const std::uint64_t serial = pictureSerial_ + 1;
    ShownPicture shown;
    const PictureCache::Outcome outcome = pictures_->Picture(
        picturePath_, wanted, this,
        [this, serial](const ShownPicture& read) {
            // Only the last read asked for counts.
            if (serial != pictureSerial_) return;
            pictureWaiting_ = false;
            if (read.kept) {
                picture_ = read.image;
                pictureKept_ = read.kept;
                pictureDrawn_ = false;
                update();
            }
            AskPicture();
        },
        &shown);
    if (outcome == PictureCache::Outcome::Unreadable) return outcome;
    pictureAsked_ = wanted;
    if (outcome == PictureCache::Outcome::Later) {
        pictureWaiting_ = true;
        pictureSerial_ = serial;
    } else {
        picture_ = shown.image;
        pictureKept_ = shown.kept;
        pictureDrawn_ = false;
        update();
    }
    return outcome;
}

void MemoWidget::SetTopmost(bool on) {
    // The state is applied whenever the window is shown: a memo whose state stays costs nothing,
    // which matters when every memo is cleared at each double-click.
    if (on == topmost_) return;
    topmost_ = on;
    ApplyTopmost();
}

void MemoWidget::ApplyTopmost() {
    // The native window's flag changes the stacking only; the widget's own flags would re-create
    // and hide the window.
    if (QWindow* window = windowHandle()) {
        if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != topmost_) {
            window->setFlag(Qt::WindowStaysOnTopHint, topmost_);
        }
    }
}

void MemoWidget::SetPointer(PointerShape shape) {
    if (shape == PointerShape::Default)
        unsetCursor();
    else
        setCursor(CursorOf(shape));
}

void MemoWidget::ClearCanvas() {
    canvas_ = QImage();
    update();
}

QImage& MemoWidget::Canvas() {
    // The drawing keeps the screen's own resolution, so that a calendar is as sharp as the text on a
    // screen with more device pixels than Qt's pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize known = canvas_.isNull() ? QSize() : canvas_.deviceIndependentSize().toSize();
    const QSize wanted = size().expandedTo(known);
    if (canvas_.isNull() || known != wanted || canvas_.devicePixelRatio() != ratio) {
        QImage grown(wanted * ratio, QImage::Format_ARGB32_Premultiplied);
        grown.setDevicePixelRatio(ratio);
        // Text on the canvas must come out as large as the window's own fonts measure it.
        grown.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
        grown.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
        grown.fill(Qt::transparent);
        if (!canvas_.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, canvas_);
        }
        canvas_ = grown;
    }
    return canvas_;
}

QRect MemoWidget::ContentPixels() const {
    // The program tells the band from the text area by the twip position of the pointer's pixel; a
    // pixel shown as band must be one it takes for the band, or a resize arrow would resize nothing.
    if (contentSet_) return TwipAreaToPixels(content_, tppX_, tppY_);
    const int w = tppX_.ToTwips(width());
    const int h = tppY_.ToTwips(height());
    return TwipAreaToPixels(design::MemoContentRect(w, h), tppX_, tppY_);
}

void MemoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), back_);
    if (!canvas_.isNull()) painter.drawImage(0, 0, canvas_);

    const QRect content = ContentPixels();
    if (gate_) {
        QtMemoPainter memoPainter(painter, tppX_, tppY_, content);
        const int slot = slot_;
        gate_->DeliverAlways([&](EventSink& sink) { sink.MemoPaint(slot, memoPainter); });
    }

    if (content.width() <= 0 || content.height() <= 0) return;
    painter.setClipRect(content);
    if (pictureKept_ && picture_.isNull()) picture_ = pictureKept_->Image();
    if (!picture_.isNull()) {
        const QSize shown = (QSizeF(content.size()) * devicePixelRatioF()).toSize();
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              PictureScaling(picture_.size(), shown) == Qt::SmoothTransformation);
        painter.drawImage(content, picture_);
        // The backing store holds it now: unpacked for its first drawing, it goes at once, for a
        // repaint after a while without one.
        if (pictureKept_ && !pictureDrawn_) {
            pictureDrawn_ = true;
            picture_ = QImage();
        } else if (pictureKept_) {
            pictureRelease_.start(kKeepUnpackedMs, this);
        }
    }
    painter.setFont(font_);
    painter.setPen(textColour_);
    QTextOption option;
    // A label breaks lines at word boundaries and Japanese text at any character.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment_ == Alignment::Right)
        horizontal = Qt::AlignRight;
    else if (alignment_ == Alignment::Center)
        horizontal = Qt::AlignHCenter;
    option.setAlignment(horizontal | Qt::AlignTop);
    painter.drawText(QRectF(content), text_, option);
}

MemoWidget::Surface MemoWidget::SurfaceAt(const QPointF& position) const {
    // The pixel under a position between Qt's pixels (a device pixel of a fractional scale) is the one
    // it lies in, as for its twips, not the nearest.
    const QPoint pixel(static_cast<int>(std::floor(position.x())),
                       static_cast<int>(std::floor(position.y())));
    return ContentPixels().contains(pixel) ? Surface::Label : Surface::Band;
}

QPoint MemoWidget::TwipsOn(Surface surface, const QPointF& pixel) const {
    int x = tppX_.ToTwips(static_cast<int>(std::floor(pixel.x())));
    int y = tppY_.ToTwips(static_cast<int>(std::floor(pixel.y())));
    if (surface == Surface::Label) {
        const QRect content = ContentPixels();
        x -= tppX_.ToTwips(content.left());
        y -= tppY_.ToTwips(content.top());
    }
    return QPoint(x, y);
}

void MemoWidget::mousePressEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!button || !gate_) return;
    // The surface that takes the first button keeps the pointer until all buttons are up.
    if (event->buttons() == event->button() || pressed_ == Surface::None) {
        pressed_ = SurfaceAt(event->position());
    }
    const Surface surface = pressed_;
    const QPoint at = TwipsOn(surface, event->position());
    const int shift = ShiftOf(event->modifiers());
    const int slot = slot_;
    gate_->Deliver([&](EventSink& sink) {
        if (surface == Surface::Label)
            sink.LabelMouseDown(slot, *button, shift, at.x(), at.y());
        else
            sink.BandMouseDown(slot, *button, shift, at.x(), at.y());
    });
}

void MemoWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!gate_) return;
    const Surface surface = (event->buttons() != Qt::NoButton && pressed_ != Surface::None)
                                ? pressed_
                                : SurfaceAt(event->position());
    const QPoint at = TwipsOn(surface, event->position());
    const int buttons = ButtonsOf(event->buttons());
    const int shift = ShiftOf(event->modifiers());
    const int slot = slot_;
    gate_->Deliver([&](EventSink& sink) {
        if (surface == Surface::Label)
            sink.LabelMouseMove(slot, buttons, shift, at.x(), at.y());
        else
            sink.BandMouseMove(slot, buttons, shift, at.x(), at.y());
    });
}

void MemoWidget::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = ButtonOf(event->button());
    if (!button || !gate_) return;
    const Surface surface = pressed_ != Surface::None ? pressed_ : SurfaceAt(event->position());
    if (event->buttons() == Qt::NoButton) pressed_ = Surface::None;
    const QPoint at = TwipsOn(surface, event->position());
    const int shift = ShiftOf(event->modifiers());
    const int slot = slot_;
    gate_->Deliver([&](EventSink& sink) {
        if (surface == Surface::Label)
            sink.LabelMouseUp(slot, *button, shift, at.x(), at.y());
        else
            sink.BandMouseUp(slot, *button, shift, at.x(), at.y());
    });
}

void MemoWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Only the left button double-clicks; a quick second press of another button is a press.
        mousePressEvent(event);
        return;
    }
    if (!gate_) return;
    // The second press of a double-click is the double-click itself, not another press.
    pressed_ = SurfaceAt(event->position());
    if (pressed_ != Surface::Label) return;
    const int slot = slot_;
    gate_->Deliver([&](EventSink& sink) { sink.LabelDoubleClick(slot); });
}

bool MemoWidget::TakesDrop(const QMimeData* mime) const {
    // While a dialog or the pop-up menu is open the program could not take the files: the file
    // manager is told so instead of seeing them vanish.
    return acceptDrops() && gate_ && !gate_->Busy() && !LocalFiles(mime).empty();
}

void MemoWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (TakesDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MemoWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (TakesDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MemoWidget::dropEvent(QDropEvent* event) {
    if (!TakesDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    const std::vector<std::string> paths = LocalFiles(event->mimeData());
    const int slot = slot_;
    if (gate_->Deliver([&](EventSink& sink) { sink.FilesDropped(slot, paths); }))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MemoWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A memo belongs on every desktop and in no task list, pager or window switcher. The show event
    // comes before the window is mapped, which is when the window manager reads these.
    KeepOnEveryDesktopOutOfTaskList(windowHandle());
    ApplyTopmost();
}

void MemoWidget::timerEvent(QTimerEvent* event) {
    if (event->timerId() != pictureRelease_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    pictureRelease_.stop();
    if (pictureKept_) picture_ = QImage();
}

void MemoWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A drawing grows with its window; a smaller window keeps it whole for the next growth.
    if (!canvas_.isNull()) Canvas();
    AskPicture();
}

}  // namespace kamiba
