/*
 * Turns a memo record into a comparable view and into calls on its window. ViewOf and
 * ShowMemoParts read the same fields through the same helpers, so a new part has to be added to
 * both, and to DifferingParts, or a view no longer matches what the window was told.
 */
#include "model/memo_view.h"

#include "model/memo_set.h"

namespace kamiba {

namespace {

TwipRect PlaceOf(const MemoFields& m) {
    return TwipRect{m.left, m.top, m.width, m.height};
}

}  // namespace

MemoView ViewOf(const MemoFields& m) {
    MemoView v;
    v.place = PlaceOf(m);
    v.content = ContentRectOf(m);
    v.backColour = m.backColor;
    v.font = m.label1.font;
    v.textColour = m.label1.foreColor;
    v.alignment = m.label1.alignment;
    v.text = m.label1.caption;
    // Takes shown, not tag: after a failed load the tag is empty while the window still has the
    // earlier picture.
    v.picture = m.image1.shown;
    return v;
}

// Views that differ in font and text alone give 8 | 64 = 72, which ShowMemoParts turns into two
// window calls.
MemoParts DifferingParts(const MemoView& a, const MemoView& b) {
    MemoParts parts;
    if (a.place != b.place) parts |= MemoPart::Place;
    if (a.content != b.content) parts |= MemoPart::Content;
    if (a.backColour != b.backColour) parts |= MemoPart::BackColour;
    if (a.font != b.font) parts |= MemoPart::Font;
    if (a.textColour != b.textColour) parts |= MemoPart::TextColour;
    if (a.alignment != b.alignment) parts |= MemoPart::Alignment;
    if (a.text != b.text) parts |= MemoPart::Text;
    if (a.picture != b.picture) parts |= MemoPart::Picture;
    return parts;
}

void ShowMemoParts(Memo& m, MemoParts parts) {
    if (!m.window) return;
    MemoWindow& w = *m.window;
    if (parts.Has(MemoPart::Place)) w.SetGeometry(PlaceOf(m));
    if (parts.Has(MemoPart::Content)) w.SetContentRect(ContentRectOf(m));
    if (parts.Has(MemoPart::BackColour)) w.SetBackColor(m.backColor);
    if (parts.Has(MemoPart::Font)) w.SetFont(m.label1.font);
    if (parts.Has(MemoPart::TextColour)) w.SetTextColor(m.label1.foreColor);
    if (parts.Has(MemoPart::Alignment)) w.SetAlignment(m.label1.alignment);
    if (parts.Has(MemoPart::Text)) w.SetText(m.label1.caption);
    if (parts.Has(MemoPart::Picture)) w.SetPicture(m.image1.shown);
}

}  // namespace kamiba
