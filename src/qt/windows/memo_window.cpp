/*
 * Passes the program's calls for one memo on to the Qt widget that shows it. The widget is held
 * weakly, so once it is gone the calls do nothing, or answer false or nothing. Drawing takes
 * another path: Canvas() hands out one lasting painter, whose drawing calls go through Draw() onto
 * the widget's persistent image and then ask for a repaint.
 */
#include "qt/windows/memo_window.h"

#include <QPainter>

#include "qt/windows/convert.h"
#include "qt/windows/memo_painter.h"
#include "qt/windows/x11_window.h"

namespace kamiba {

QtMemoWindow::QtMemoWindow(EventGate& gate, PictureCache& pictures, int slot, TwipsPerPixel tppX,
                           TwipsPerPixel tppY)
    : widget_(new MemoWidget(gate, slot, tppX, tppY)),
      gate_(gate),
      pictures_(pictures),
      tppX_(tppX),
      tppY_(tppY) {}

QtMemoWindow::~QtMemoWindow() {
    if (!widget_) return;
    // Detached first, since hiding and a deferred deletion can still bring the widget events, and
    // these must not reach the program. Hiding takes the memo off the screen even when the
    // deletion waits for the event loop.
    widget_->Detach();
    widget_->hide();
    if (gate_.MayDeleteWindows())
        delete widget_.data();
    else
        widget_->deleteLater();
}

void QtMemoWindow::SetGeometry(const TwipRect& rect) {
    if (widget_) widget_->SetTwipGeometry(rect);
}

void QtMemoWindow::SetPixelGeometry(int left, int top, int width, int height) {
    if (widget_) widget_->SetPixelGeometry(QRect(left, top, width, height));
}

bool QtMemoWindow::AskPixelGeometry(int left, int top, int width, int height) {
    return widget_ && widget_->AskPixelGeometry(QRect(left, top, width, height));
}

std::optional<PixelPoint> QtMemoWindow::ShownTopLeft() const {
    // Qt follows the window's place from the window system's configure notifications: where a
    // window manager put it, or kept it when it refused a move.
    if (!widget_ || !widget_->isVisible()) return std::nullopt;
    const QPoint at = widget_->pos();
    return PixelPoint{at.x(), at.y()};
}

void QtMemoWindow::Show() {
    if (!widget_) return;
    if (PaintsHeld()) {
        // Its native window first, so that its paints wait from the start.
        (void)widget_->winId();
        // winId() has made the QWindow, so there is a handle here. It is registered before show(),
        // because mapping the window brings the first Expose, the event the hold keeps back.
        HoldPaintsOf(widget_->windowHandle());
    }
    widget_->show();
}

void QtMemoWindow::Hide() {
    if (widget_) widget_->hide();
}

void QtMemoWindow::SetBackColor(Rgb colour) {
    if (widget_) widget_->SetBackColor(colour);
}

void QtMemoWindow::SetText(const std::string& text) {
    if (widget_) widget_->SetShownText(CoreTextToDisplay(text));
}

void QtMemoWindow::SetTextColor(Rgb colour) {
    if (widget_) widget_->SetTextColor(colour);
}

void QtMemoWindow::SetFont(const MemoFont& font) {
    if (widget_) widget_->SetMemoFont(font);
}

void QtMemoWindow::SetAlignment(Alignment alignment) {
    if (widget_) widget_->SetTextAlignment(alignment);
}

void QtMemoWindow::SetContentRect(const TwipRect& rect) {
    if (widget_) widget_->SetContentRect(rect);
}

void QtMemoWindow::SetPicture(const std::string& path) {
    if (!widget_) return;
    if (path.empty()) {
        widget_->SetPicture(QImage());
        return;
    }
    widget_->ShowPictureFile(pictures_, path);
}

void QtMemoWindow::Repaint() {
    if (widget_) widget_->update();
}

void QtMemoWindow::SetTopmost(bool on) {
    if (widget_) widget_->SetTopmost(on);
}

void QtMemoWindow::SetPointer(PointerShape shape) {
    if (widget_) widget_->SetPointer(shape);
}

void QtMemoWindow::SetAcceptDrops(bool on) {
    if (widget_) widget_->setAcceptDrops(on);
}

void QtMemoWindow::ClearCanvas() {
    if (widget_) widget_->ClearCanvas();
}

MemoPainter& QtMemoWindow::Canvas() {
    return canvas_;
}

// Without a widget f is not run and the drawing is dropped. No QPainter outlives the call, since
// the widget's Canvas() may grow the image at the next one.
template <typename F>
void QtMemoWindow::CanvasPainter::Draw(F&& f) {
    MemoWidget* widget = owner_.widget_;
    if (!widget) return;
    QPainter painter(&widget->Canvas());
    QtMemoPainter memoPainter(painter, owner_.tppX_, owner_.tppY_);
    f(memoPainter);
    painter.end();
    // Only queues a paint, so several drawing calls in a row can end in one repaint.
    widget->update();
}

void QtMemoWindow::CanvasPainter::Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) {
    Draw([&](MemoPainter& p) { p.Line(x1, y1, x2, y2, colour, penPixels); });
}

void QtMemoWindow::CanvasPainter::FillBox(int x1, int y1, int x2, int y2, Rgb colour) {
    Draw([&](MemoPainter& p) { p.FillBox(x1, y1, x2, y2, colour); });
}

void QtMemoWindow::CanvasPainter::Text(int x, int y, const std::string& text, const MemoFont& font,
                                       Rgb colour) {
    Draw([&](MemoPainter& p) { p.Text(x, y, text, font, colour); });
}

// Does not go through Draw(): measuring needs no painter on the image and no repaint. Without a
// widget it goes on with a null device.
TwipSize QtMemoWindow::CanvasPainter::TextSize(const std::string& text, const MemoFont& font) {
    MemoWidget* widget = owner_.widget_;
    return MeasureText(text, font, widget ? static_cast<QPaintDevice*>(widget) : nullptr, owner_.tppX_,
                       owner_.tppY_);
}

}  // namespace kamiba
