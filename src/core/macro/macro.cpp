// Macro execution: the switch, the refresh of the shown texts with their timed effects, the templates.
#include "macro/macro.h"

#include <chrono>
#include <utility>

#include "common/format_value.h"
#include "macro/macro_language.h"
#include "model/memo_set.h"
#include "model/timer.h"
#include "placement/placement.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

constexpr Rgb kAllBits = 0xFFFFFF;

struct TemplateRow {
    MenuItem editorItem;
    MenuItem memoItem;
    std::string_view before;  // the template, or its part before the date
    enum class Date { None, Today, Tomorrow } date;
};

// Both マクロ submenus, in their menu order.
constexpr TemplateRow kTemplates[] = {
    {MenuItem::M_MACRO_DAY2, MenuItem::MACRO_DAY2, "$(日時,ggg ee年 mm月 dd日 hh時 mm分 (aaa))$",
     TemplateRow::Date::None},
    {MenuItem::M_MACRO_DAY, MenuItem::MACRO_DAY, "$(日時,yyyy/mm/dd hh:mm (ddd))$", TemplateRow::Date::None},
    {MenuItem::M_MACRO_OLD, MenuItem::MACRO_OLD, "$(年齢,", TemplateRow::Date::Today},
    {MenuItem::M_MACRO_NDAY, MenuItem::MACRO_NDAY, "$(何日,", TemplateRow::Date::Today},
    {MenuItem::M_MACRO_BEEP, MenuItem::MACRO_BEEP, "$(通知音,", TemplateRow::Date::Tomorrow},
    {MenuItem::M_MACRO_COLOR, MenuItem::MACRO_COLOR, "$(通知色,", TemplateRow::Date::Tomorrow},
    {MenuItem::M_MACRO_BLINK, MenuItem::MACRO_BLINK, "$(点滅)$", TemplateRow::Date::None},
    {MenuItem::M_MACRO_DEL, MenuItem::MACRO_DEL, "$(期限,", TemplateRow::Date::Tomorrow},
};

// The same clock time on the next calendar day, across month and year ends.
DateTime Tomorrow(const DateTime& now) {
    DateTime t = now;
    t.date = std::chrono::year_month_day{std::chrono::sys_days{now.date} + std::chrono::days{1}};
    return t;
}

// Tries the deadline removal of the memo in slot; true when the memo is gone. The memo is made current
// only for the removal: the memo the editor or a later command works on stays the one it was.
// A locked memo refuses with a message once for its source; later tries leave it silently, so the
// message does not come back at every tick (the deadline stays due and acts once the lock is off).
bool RemoveExpiredMemo(Program& p, int slot) {
    Memo& m = SlotMemo(p, slot);
    if (OptionIs(m.label1.tag, opt::kLock, "1")) {
        if (m.deadlineRefusedFor == m.label2.caption) return false;
        m.deadlineRefusedFor = m.label2.caption;
    }
    const int current = p.CurrentMemo;
    p.CurrentMemo = slot;
    PeelOffMemo(p);
    p.CurrentMemo = current;
    return !SlotInUse(p, slot);
}

}  // namespace

std::optional<std::string> ExpandMacros(Program& p, int slot, std::string_view text) {
    if (!SlotInUse(p, slot)) return std::nullopt;
    return ExpandMacros(text, p.platform.Now(), [&p, slot](MacroEffect effect) {
        Memo& m = SlotMemo(p, slot);
        switch (effect) {
            case MacroEffect::InvertColours:
                m.backColor ^= kAllBits;
                m.label1.foreColor ^= kAllBits;
                return true;
            case MacroEffect::Beep:
                p.platform.Beep();
                return true;
            case MacroEffect::Remove:
                return !RemoveExpiredMemo(p, slot);
            case MacroEffect::None:
                break;
        }
        return true;
    });
}

void RefreshMacroMemos(Program& p) {
    ForEachMemoInUse(p, [&p](int slot, Memo& m) {
        if (!MacroOn(m)) return;
        // Its shown text and colours may change.
        MarkMemoChanged(p, slot);
        // The source is copied: a removal during the expansion may reuse what it lives in.
        const std::string source = m.label2.caption;
        const Rgb back = m.backColor;
        const Rgb fore = m.label1.foreColor;
        std::optional<std::string> shown = ExpandMacros(p, slot, source);
        if (!shown) return;
        // Only what really changed goes to the window, so an unchanged memo costs nothing on screen.
        MemoParts changed;
        if (*shown != m.label1.caption) {
            m.label1.caption = std::move(*shown);
            changed |= MemoPart::Text;
        }
        if (m.backColor != back) changed |= MemoPart::BackColour;
        if (m.label1.foreColor != fore) changed |= MemoPart::TextColour;
        ShowMemoParts(m, changed);
    });
}

void AppendMacroTemplate(Program& p, std::string_view target, std::string_view templateText) {
    std::string added(templateText);
    added += "\r\n";
    if (target == "T") {
        EditorWindow& editor = p.platform.Editor();
        editor.SetText(editor.Text() + added);
    } else if (Memo* m = CurrentMemoInUse(p)) {
        if (MacroOn(*m)) {
            m->label2.caption += added;
        } else {
            m->label1.caption += added;
            ShowMemoParts(*m, MemoPart::Text);
        }
    }
    SaveAllMemos(p);
}

std::optional<std::string> MacroTemplateOf(MenuItem item, const DateTime& now) {
    for (const TemplateRow& row : kTemplates) {
        if (row.editorItem != item && row.memoItem != item) continue;
        std::string text(row.before);
        switch (row.date) {
            case TemplateRow::Date::None:
                return text;
            case TemplateRow::Date::Today:
                text += FormatValue(now, "yyyy/mm/dd");
                break;
            case TemplateRow::Date::Tomorrow:
                text += FormatValue(Tomorrow(now), "yyyy/mm/dd hh:mm");
                break;
        }
        text += ")$";
        return text;
    }
    return std::nullopt;
}

void MacroTemplateCommand(Program& p, MenuItem item) {
    const std::optional<std::string> text = MacroTemplateOf(item, p.platform.Now());
    if (!text) return;
    bool editorItem = false;
    for (const TemplateRow& row : kTemplates) editorItem = editorItem || row.editorItem == item;
    AppendMacroTemplate(p, editorItem ? "T" : "L", *text);
}

void RunMacroCommand(Program& p) {
    if (Memo* m = CurrentMemoInUse(p)) {
        if (MacroOn(*m)) {
            SetOption(m->label1.tag, opt::kMacro, "0");
            p.Menus.SetChecked(MenuItem::RUN_MACRO, false);
            // The recorded colours undo any inversion the blinking left.
            m->label1.caption = m->label2.caption;
            m->label1.foreColor = m->label2.foreColor;
            m->backColor = m->label2.backColor;
            ShowMemoParts(*m, MemoPart::Text | MemoPart::TextColour | MemoPart::BackColour);
        } else {
            SetOption(m->label1.tag, opt::kMacro, "1");
            p.Menus.SetChecked(MenuItem::RUN_MACRO, true);
            m->label2.caption = m->label1.caption;
            m->label2.foreColor = m->label1.foreColor;
            m->label2.backColor = m->backColor;
        }
        SaveAllMemos(p);
        RefreshMacroMemos(p);
        UpdateTimerState(p);
    }
}

}  // namespace kamiba
