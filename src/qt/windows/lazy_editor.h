#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "design/menu_tree.h"
#include "platform/platform.h"
#include "qt/events/event_sink.h"
#include "qt/windows/editor_widget.h"

namespace kamiba {

// The editor as the program sees it, its window made when it is first needed: a start with memos
// shows only memos, and the editor's menu bar, edit box and fonts cost nothing until the editor or
// the pop-up menu opens. Until then it keeps what the program tells it (caption, place, text,
// font, colours, menu states) and gives it to the window when that is made. The sizes it answers
// before that are those of the designed window, without a frame or menu bar; placing the editor
// (which the program does only to open it over a memo) makes the window, so that the margins
// measured at the opening are the real ones.
class LazyEditor final : public EditorWindow {
public:
    LazyEditor(EventGate& gate, TwipsPerPixel tppX, TwipsPerPixel tppY);
    ~LazyEditor() override;
    LazyEditor(const LazyEditor&) = delete;
    LazyEditor& operator=(const LazyEditor&) = delete;

    // The window, made now if it is not yet there.
    EditorWidget& Widget();
    // The window when it has been made, else null.
    EditorWidget* IfMade() const { return widget_.get(); }

    // Mirrors a menu item's state into the window's menus, or keeps it for them.
    void SetMenuState(MenuItem item, const MenuState& state);

    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    bool IsActive() const override;
    void SetCaption(const std::string& caption) override;
    TwipRect Geometry() const override;
    void SetGeometry(const TwipRect& rect) override;
    std::optional<TwipRect> FirstShownGeometry() const override;
    TwipSize ClientSize() const override;
    TwipSize TextBoxSize() const override;
    void SetTextBoxRect(const TwipRect& rect) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SelectAllText() override;
    void SetFont(const MemoFont& font) override;
    void SetColors(Rgb back, Rgb fore) override;

private:
    EventGate& gate_;
    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
    std::unique_ptr<EditorWidget> widget_;

    // Kept until the window is made.
    std::string caption_;
    std::optional<TwipRect> textBoxRect_;
    std::string text_;
    bool allSelected_ = false;
    std::optional<MemoFont> font_;
    std::optional<std::pair<Rgb, Rgb>> colors_;
    std::array<std::optional<MenuState>, kMenuItemCount> menuStates_{};
};

}  // namespace kamiba
