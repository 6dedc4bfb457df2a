#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "design/window_design.h"
#include "platform/platform.h"
#include "qt/events/event_sink.h"
#include "qt/pictures/pictures.h"
#include "qt/windows/convert.h"

namespace kamiba {

// One memo on the desktop: a frameless top-level window on every desktop, out of the task list. It fills
// itself with the background colour, shows the persistent drawing, lets the program paint its border, then
// draws the picture stretched over the text area and the text over it, transparently.
class MemoWidget final : public QWidget {
    Q_OBJECT

public:
    MemoWidget(EventGate& gate, int slot, TwipsPerPixel tppX, TwipsPerPixel tppY);

    // After this no event of the window reaches the program (its memo is gone).
    void Detach() { gate_ = nullptr; }
    int Slot() const { return slot_; }

    void SetTwipGeometry(const TwipRect& rect);
    // Moves and sizes the window in screen pixels; its least and greatest sizes are its size.
    void SetPixelGeometry(const QRect& pixels);
    // The same for a shown window, whose answer comes later as MemoMoveAnswered: went there once
    // the window system reports it at the place asked, else not after kMoveAnswerMs. False (and
    // placed at once) when the window is hidden.
    bool AskPixelGeometry(const QRect& pixels);
    static constexpr int kMoveAnswerMs = 400;
    void SetBackColor(Rgb colour);
    void SetShownText(const QString& text);
    void SetTextColor(Rgb colour);
    void SetMemoFont(const MemoFont& font);
    void SetTextAlignment(Alignment alignment);
    void SetContentRect(const TwipRect& rect);
    void SetPicture(const QImage& image);
    // Shows the picture of a file, read at the size of the text area (again when that changes); a
    // file that cannot be read leaves the picture as it was.
    void ShowPictureFile(PictureCache& pictures, const std::string& path);
    void SetTopmost(bool on);
    void SetPointer(PointerShape shape);
    void ClearCanvas();
    // The persistent drawing, grown to the window's size; what is drawn there stays.
    QImage& Canvas();

    // What the window shows, for tests and the screenshot.
    const QString& ShownText() const { return text_; }
    const QFont& TextFont() const { return font_; }
    QColor BackColor() const { return back_; }
    QRect ContentPixels() const;
    bool HasPicture() const { return !picture_.isNull() || pictureKept_; }
    QSize PictureSize() const { return pictureKept_ ? pictureKept_->Size() : picture_.size(); }
    // Whether the picture of a file is held unpacked, ready to be drawn.
    bool HoldsUnpackedPicture() const { return !picture_.isNull(); }
    // A picture of a file is unpacked when it is drawn: for its first drawing only (the window's
    // backing store holds what it shows, and an expose only shows that again); for a repaint it
    // stays so for this long after the last paint (a clock memo repaints every second).
    static constexpr int kKeepUnpackedMs = 3000;
    bool Topmost() const { return topmost_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Surface { None, Label, Band };

    Surface SurfaceAt(const QPointF& position) const;
    // The event position in twips of the surface: relative to the text area for the label.
    QPoint TwipsOn(Surface surface, const QPointF& pixel) const;
    void ApplyTopmost();
    // Whether a drag carrying these data may be dropped here now.
    bool TakesDrop(const QMimeData* mime) const;
    // Asks for the picture file at the text area's size when that is not the size asked last.
    PictureCache::Outcome AskPicture();
    // Ends the wait for a move's answer and tells the program, again from the event loop while it
    // cannot take events.
    void AnswerMove(bool wentThere);

    EventGate* gate_;
    int slot_;
    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
    QColor back_ = ToQColor(design::kMemoBackColor);
    QString text_{QStringLiteral(" ")};
    QColor textColour_ = ToQColor(design::kMemoTextColor);
    QFont font_;
    Alignment alignment_ = Alignment::Left;
    TwipRect content_ = design::kMemoContentRect;
    bool contentSet_ = false;
    QImage picture_;  // to draw; of a file's picture, only while it is being drawn
    std::shared_ptr<const KeptPicture> pictureKept_;
    QBasicTimer pictureRelease_;
    bool pictureDrawn_ = false;  // the picture kept has been drawn since it was given
    PictureCache* pictures_ = nullptr;
    std::string picturePath_;
    QSize pictureAsked_;
    bool pictureWaiting_ = false;
    std::uint64_t pictureSerial_ = 0;
    QImage canvas_;
    bool topmost_ = false;
    Surface pressed_ = Surface::None;
    // The move that waits for the window system's answer; the timer exists only once one was asked.
    std::optional<QPoint> moveAsked_;
    std::optional<bool> moveAnswer_;  // the answer, once known, that the program could not take yet
    QTimer* moveWait_ = nullptr;
};

}  // namespace kamiba
