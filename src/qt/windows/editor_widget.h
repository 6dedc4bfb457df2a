#pragma once

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "qt/events/event_sink.h"
#include "qt/windows/menu_rows.h"
#include "qt/windows/menus.h"

class QKeyEvent;

namespace kamiba {

// The editor window Form1: an ordinary resizable window whose menu bar is built from the menu table,
// with the edit box Text1 placed by the program inside the client area below the menu bar.
class EditorWidget final : public QMainWindow, public EditorWindow {
    Q_OBJECT

public:
    EditorWidget(EventGate& gate, TwipsPerPixel tppX, TwipsPerPixel tppY);

    MenuSet& Menus() { return *menus_; }
    // The rows of top-level menus, the menu bar first.
    std::vector<QMenuBar*> MenuRowBars() const { return rows_->Rows(); }
    // Spreads the top-level menus over the rows the window's width needs.
    void FitMenuRows();
    QPlainTextEdit* TextBox() const { return textBox_; }

    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    bool IsActive() const override;
    void SetCaption(const std::string& caption) override;
    TwipRect Geometry() const override;
    void SetGeometry(const TwipRect& rect) override;
    std::optional<TwipRect> FirstShownGeometry() const override;
    // How long after the editor is shown its window's moves and sizes are the window manager's
    // placing, not the user's.
    static constexpr int kPlacingMs = 500;
    TwipSize ClientSize() const override;
    TwipSize TextBoxSize() const override;
    void SetTextBoxRect(const TwipRect& rect) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SelectAllText() override;
    void SetFont(const MemoFont& font) override;
    void SetColors(Rgb back, Rgb fore) override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool iconSet_ = false;
    void NotifyResized();
    // Esc and Ctrl+Enter in the edit box: the command they stand for, when the menu bar offers it.
    // True when the key is one of them (it is then not typed).
    bool CommandKey(const QKeyEvent& key);
    // The edit box's menu at a screen position, with the keys beside the captions.
    void EditMenu(const QPoint& at);
    // The frame the window manager puts around the window, as far as it is known.
    QMargins Frame() const;
    // Tells the program the activation state if it differs from what it was last told; while the
    // program cannot take events, tries again retryMs later from the event loop.
    void DeliverActivation(int retryMs);

    EventGate& gate_;
    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
    QWidget* client_;
    QPlainTextEdit* textBox_;
    std::unique_ptr<MenuSet> menus_;
    std::unique_ptr<MenuRows> rows_;
    // The activation state the program was last told, not the window's own.
    bool active_ = false;
    QTimer activationRetry_;
    bool inSetGeometry_ = false;
    bool notifying_ = false;
    mutable QMargins frame_;
    // The twips of the last placement and the frame's pixels they came to.
    std::optional<TwipRect> placed_;
    QRect placedPixels_;
    // Where the window stood without its frame as the program placed it, and once the window
    // manager had placed it after it was shown or placed (followed while placing_ runs).
    QRect placedInner_;
    std::optional<QRect> firstShown_;
    QTimer placing_;
    mutable bool frameAsked_ = false;
    mutable bool frameUnknown_ = false;
    // The frame was asked for at construction and not yet read.
    mutable bool frameRequested_ = false;
};

}  // namespace kamiba
