#pragma once

#include <cstdint>
#include <string>

#include "common/colour.h"
#include "design/window_design.h"
#include "store/option_string.h"

namespace kamiba {

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// A memo's text font (the settings file stores name, size, bold, italic; the option string carries
// strikethrough and underline).
struct MemoFont {
    std::string name;
    double size = design::kMemoFontPoints;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool under = false;

    friend bool operator==(const MemoFont&, const MemoFont&) = default;
};

// The shown text label; its tag holds the option string.
struct MemoLabel1 {
    std::string caption = " ";
    Rgb foreColor = design::kMemoTextColor;
    MemoFont font;
    Alignment alignment = Alignment::Left;
    std::int32_t width = design::kLabelWidth;
    std::int32_t height = design::kLabelHeight;
    std::string tag{kDefaultOptions};
};

// The hidden label: macro source text and the memo's saved colours during macro effects.
struct MemoLabel2 {
    std::string caption = "Label2";
    Rgb backColor = design::kLabel2BackColor;
    Rgb foreColor = design::kLabel2TextColor;
};

// The picture; its tag holds the picture file path ("" = none).
struct MemoImage1 {
    std::string tag;
    bool loaded = false;     // the picture of tag was loaded
    std::int32_t width = 0;  // the picture's own size in twips, when loaded
    std::int32_t height = 0;
    std::string shown;  // the file whose picture the window shows ("" = none); a failed load keeps it
};

// Everything a memo window holds, without the window itself. Lengths in twips.
struct MemoFields {
    std::int32_t left = design::kMemoRect.left;
    std::int32_t top = design::kMemoRect.top;
    std::int32_t width = design::kMemoRect.width;
    std::int32_t height = design::kMemoRect.height;
    Rgb backColor = design::kMemoBackColor;
    std::string tag;  // the slot index as text; "" = the slot is free
    MemoLabel1 label1;
    MemoLabel2 label2;
    MemoImage1 image1;

    bool InUse() const { return !tag.empty(); }
};

// Whether the memo runs its macro (option character 3 is "1").
inline bool MacroOn(const MemoFields& m) {
    return OptionIs(m.label1.tag, opt::kMacro, "1");
}

// The memo's own text: what the settings file holds, the editor shows and text from outside goes
// into. While its macro runs that is the macro source in the hidden label, label1 showing what the
// macro makes of it; otherwise it is the text label's own.
inline const std::string& OwnText(const MemoFields& m) {
    return MacroOn(m) ? m.label2.caption : m.label1.caption;
}
inline std::string& OwnText(MemoFields& m) {
    return MacroOn(m) ? m.label2.caption : m.label1.caption;
}

}  // namespace kamiba
