#pragma once

#include <QPointer>

#include "platform/platform.h"
#include "qt/events/event_sink.h"
#include "qt/pictures/pictures.h"
#include "qt/windows/memo_widget.h"

namespace kamiba {

// The program's handle of a memo window. While a handler runs, the widget is deleted later, never
// inside one of its own events: a pop-up command run from a press on the memo may remove that memo.
class QtMemoWindow final : public MemoWindow {
public:
    QtMemoWindow(EventGate& gate, PictureCache& pictures, int slot, TwipsPerPixel tppX, TwipsPerPixel tppY);
    ~QtMemoWindow() override;
    QtMemoWindow(const QtMemoWindow&) = delete;
    QtMemoWindow& operator=(const QtMemoWindow&) = delete;

    MemoWidget* Widget() const { return widget_; }

    void SetGeometry(const TwipRect& rect) override;
    void SetPixelGeometry(int left, int top, int width, int height) override;
    bool AskPixelGeometry(int left, int top, int width, int height) override;
    std::optional<PixelPoint> ShownTopLeft() const override;
    void Show() override;
    void Hide() override;
    void SetBackColor(Rgb colour) override;
    void SetText(const std::string& text) override;
    void SetTextColor(Rgb colour) override;
    void SetFont(const MemoFont& font) override;
    void SetAlignment(Alignment alignment) override;
    void SetContentRect(const TwipRect& rect) override;
    void SetPicture(const std::string& path) override;
    void Repaint() override;
    void SetTopmost(bool on) override;
    void SetPointer(PointerShape shape) override;
    void SetAcceptDrops(bool on) override;
    void ClearCanvas() override;
    MemoPainter& Canvas() override;

private:
    // Draws on the widget's persistent image, one painter per call.
    class CanvasPainter final : public MemoPainter {
    public:
        explicit CanvasPainter(QtMemoWindow& owner) : owner_(owner) {}
        void Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) override;
        void FillBox(int x1, int y1, int x2, int y2, Rgb colour) override;
        void Text(int x, int y, const std::string& text, const MemoFont& font, Rgb colour) override;
        TwipSize TextSize(const std::string& text, const MemoFont& font) override;

    private:
        template <typename F>
        void Draw(F&& f);
        QtMemoWindow& owner_;
    };

    QPointer<MemoWidget> widget_;
    EventGate& gate_;
    PictureCache& pictures_;
    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
    CanvasPainter canvas_{*this};
};

}  // namespace kamiba
