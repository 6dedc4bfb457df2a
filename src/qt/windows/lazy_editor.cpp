/*
 * Stands in for the editor window and switches on whether widget_ is set. While it is null,
 * setters store their values and getters answer from those or from the design; Widget() then
 * builds the window and replays what was stored. From then on calls go straight to the window, and
 * the stored copies are neither updated nor read.
 */
#include "qt/windows/lazy_editor.h"

#include "design/window_design.h"
#include "qt/windows/convert.h"

namespace kamiba {

LazyEditor::LazyEditor(EventGate& gate, TwipsPerPixel tppX, TwipsPerPixel tppY)
    : gate_(gate), tppX_(tppX), tppY_(tppY) {}

LazyEditor::~LazyEditor() = default;

// Made once and then kept, so the reference stays good as long as this object. Show and
// SetGeometry come through here; the getters and Hide do not, so asking about the editor never
// creates it.
EditorWidget& LazyEditor::Widget() {
    if (widget_) return *widget_;
    widget_ = std::make_unique<EditorWidget>(gate_, tppX_, tppY_);
    EditorWidget& w = *widget_;
    bool topLevel = false;
    for (std::size_t i = 0; i < kMenuItemCount; ++i) {
        // An item whose state was never reported keeps the one the new menu set starts with.
        if (!menuStates_[i]) continue;
        const auto item = static_cast<MenuItem>(i);
        w.Menus().Apply(item, *menuStates_[i]);
        topLevel = topLevel || MenuEntryOf(item).parent == MenuItem::ROOT;
    }
    // A top-level item shown or hidden may change how many rows the menus take.
    if (topLevel) w.FitMenuRows();
    // With no caption stored, the title set by the window's constructor stays. The optionals below
    // work the same way: font, colours and edit box keep the constructor's values unless one was
    // given.
    if (!caption_.empty()) w.SetCaption(caption_);
    if (font_) w.SetFont(*font_);
    if (colors_) w.SetColors(colors_->first, colors_->second);
    if (textBoxRect_) w.SetTextBoxRect(*textBoxRect_);
    w.SetText(text_);
    // Must follow SetText, which puts the cursor at the end of the text and would drop the
    // selection.
    if (allSelected_) w.SelectAllText();
    return w;
}

void LazyEditor::SetMenuState(MenuItem item, const MenuState& state) {
    if (!widget_) {
        // Only the last state given for an item is kept. The slot must be the one Widget() casts
        // back to the same item.
        menuStates_[MenuIndex(item)] = state;
        return;
    }
    widget_->Menus().Apply(item, state);
    // A top-level item shown or hidden may change how many rows the menus take.
    if (MenuEntryOf(item).parent == MenuItem::ROOT) widget_->FitMenuRows();
}

void LazyEditor::Show() {
    Widget().Show();
}

void LazyEditor::Hide() {
    if (widget_) widget_->Hide();
}

bool LazyEditor::IsVisible() const {
    return widget_ && widget_->IsVisible();
}

bool LazyEditor::IsActive() const {
    return widget_ && widget_->IsActive();
}

void LazyEditor::SetCaption(const std::string& caption) {
    if (widget_) {
        widget_->SetCaption(caption);
    } else {
        caption_ = caption;
    }
}

TwipRect LazyEditor::Geometry() const {
    if (widget_) return widget_->Geometry();
    // Goes through pixels and back because the window is built from the same rectangle in whole
    // pixels and reports its place converted from them.
    return PixelsToTwips(TwipsToPixels(design::kEditorRect, tppX_, tppY_), tppX_, tppY_);
}

void LazyEditor::SetGeometry(const TwipRect& rect) {
    // The program places the editor only to open it: the margins it measures next must be those of
    // the real window, its frame and its menu bar.
    Widget().SetGeometry(rect);
}

std::optional<TwipRect> LazyEditor::FirstShownGeometry() const {
    if (widget_) return widget_->FirstShownGeometry();
    return std::nullopt;
}

TwipSize LazyEditor::ClientSize() const {
    if (widget_) return widget_->ClientSize();
    const TwipRect r = Geometry();
    return TwipSize{r.width, r.height};
}

TwipSize LazyEditor::TextBoxSize() const {
    if (widget_) return widget_->TextBoxSize();
    // Without a stored rectangle this is the designed one, which the window's constructor also
    // gives the edit box.
    const TwipRect r = textBoxRect_ ? *textBoxRect_ : design::kEditBoxRect;
    return TwipSize{r.width, r.height};
}

void LazyEditor::SetTextBoxRect(const TwipRect& rect) {
    if (widget_) {
        widget_->SetTextBoxRect(rect);
    } else {
        textBoxRect_ = rect;
    }
}

std::string LazyEditor::Text() const {
    return widget_ ? widget_->Text() : text_;
}

void LazyEditor::SetText(const std::string& text) {
    if (widget_) {
        widget_->SetText(text);
        return;
    }
    text_ = text;
    // New text ends an earlier select-all, as it does in the real edit box: SelectAllText then
    // SetText leaves nothing selected, while the other order selects the new text.
    allSelected_ = false;
}

void LazyEditor::SelectAllText() {
    if (widget_) {
        widget_->SelectAllText();
    } else {
        allSelected_ = true;
    }
}

void LazyEditor::SetFont(const MemoFont& font) {
    if (widget_) {
        widget_->SetFont(font);
    } else {
        font_ = font;
    }
}

void LazyEditor::SetColors(Rgb back, Rgb fore) {
    if (widget_) {
        widget_->SetColors(back, fore);
    } else {
        colors_ = std::make_pair(back, fore);
    }
}

}  // namespace kamiba
