/*
 * Connects menu items to the functions that carry them out, through one constant array of rows.
 * OnMenuCommand filters out the root and disabled items, finds the row through CommandRowOf, runs
 * its handler and then ends the drag if the row asks for it. CommandRowOf does not search the
 * array: on its first call it builds an index from menu item to row and keeps it. A command is
 * therefore added by adding a row, and the index and the dispatcher pick it up unchanged.
 */
#include "app/command_table.h"

#include <array>

#include "about/about.h"
#include "app/editor.h"
#include "app/handlers.h"
#include "appearance/appearance.h"
#include "appearance/picture_commands.h"
#include "arrange/arrange.h"
#include "calendar/calendar.h"
#include "clipboard/clipboard.h"
#include "macro/macro.h"
#include "model/memo_set.h"
#include "placement/placement.h"

namespace kamiba {

namespace {

// The handler column holds a plain function pointer that takes only the Program, so a handler
// cannot be told at run time which item was chosen. Making the item a template parameter gives a
// separate function for each template command, with its item built in: the rows for M_MACRO_DAY
// and MACRO_DAY point to two functions that differ only in the item they pass on.
template <MenuItem Item>
void MacroTemplate(Program& p) {
    MacroTemplateCommand(p, Item);
}

// clang-format off
constexpr CommandRow kCommands[] = {
    // The editor cycle.
    {MenuItem::M_FILE_HARITUKE, PasteMemoCommand, true},
    {MenuItem::M_FILE_HARIKAE, ReplaceMemoCommand, true},
    {MenuItem::M_FILE_YAME, CancelEditCommand, true},
    {MenuItem::MEMO_NEW, NewMemoCommand, true},
    {MenuItem::MEMO_EDIT, EditMemoCommand, true},

    // Peeling off and putting back.
    {MenuItem::M_FILE_HAGASU, PeelOffMemo, true},
    {MenuItem::M_FILE_MODOSU, PutBackUndoCopy, false},
    {MenuItem::SETTEI_MODOSU, [](Program& p) { PutBackUndoCopy(p); p.platform.Editor().Hide(); }, false},

    // Window style and lock.
    {MenuItem::MENU_TOP, ToggleTopmostCommand, true},
    {MenuItem::M_STY3D, Toggle3DCommand, true},
    {MenuItem::OPTION_LOCK, ToggleLockCommand, true},
    {MenuItem::OPTION_LOCK_ASET, [](Program& p) { LockAllCommand(p, true); }, true},
    {MenuItem::OPTION_LOCK_ACAN, [](Program& p) { LockAllCommand(p, false); }, true},

    // Arrangement.
    {MenuItem::M_FILE_NARABI_RN, ArrangeCommandOf<MenuItem::M_FILE_NARABI_RN>, true},
    {MenuItem::M_FILE_NARABI_R, ArrangeCommandOf<MenuItem::M_FILE_NARABI_R>, true},
    {MenuItem::M_FILE_NARABI_RD, ArrangeCommandOf<MenuItem::M_FILE_NARABI_RD>, true},
    {MenuItem::M_FILE_NARABI_RC, ArrangeCommandOf<MenuItem::M_FILE_NARABI_RC>, true},
    {MenuItem::M_FILE_NARABI_RW, ArrangeCommandOf<MenuItem::M_FILE_NARABI_RW>, true},
    {MenuItem::M_FILE_NARABI_LN, ArrangeCommandOf<MenuItem::M_FILE_NARABI_LN>, true},
    {MenuItem::M_FILE_NARABI_L, ArrangeCommandOf<MenuItem::M_FILE_NARABI_L>, true},
    {MenuItem::M_FILE_NARABI_LD, ArrangeCommandOf<MenuItem::M_FILE_NARABI_LD>, true},
    {MenuItem::M_FILE_NARABI_LC, ArrangeCommandOf<MenuItem::M_FILE_NARABI_LC>, true},
    {MenuItem::M_FILE_NARABI_LW, ArrangeCommandOf<MenuItem::M_FILE_NARABI_LW>, true},
    {MenuItem::M_FILE_NARABI_W, UnifyWidthCommand, true},
    {MenuItem::M_FILE_NARABI_TGF, ToggleExclusionCommand, true},

    // Calendars and clock.
    {MenuItem::CALENDAR_SET, CalendarThisMonthCommand, true},
    {MenuItem::CALENDAR_SET_YM, CalendarYearMonthCommand, true},
    {MenuItem::SETTEI_CAL_SET, EditorCalendarThisMonthCommand, false},
    {MenuItem::SETTEI_CAL_SET_YM, EditorCalendarYearMonthCommand, false},
    {MenuItem::CALENDAR_AUTO_IMG_KON, CalendarModeCommand<MenuItem::CALENDAR_AUTO_IMG_KON>, true},
    {MenuItem::CALENDAR_AUTO_IMG_RAI, CalendarModeCommand<MenuItem::CALENDAR_AUTO_IMG_RAI>, true},
    {MenuItem::CALENDAR_AUTO_IMG_SEN, CalendarModeCommand<MenuItem::CALENDAR_AUTO_IMG_SEN>, true},
    {MenuItem::CALENDAR_AUTO_KON, CalendarModeCommand<MenuItem::CALENDAR_AUTO_KON>, true},
    {MenuItem::CALENDAR_AUTO_RAI, CalendarModeCommand<MenuItem::CALENDAR_AUTO_RAI>, true},
    {MenuItem::CALENDAR_AUTO_SEN, CalendarModeCommand<MenuItem::CALENDAR_AUTO_SEN>, true},
    {MenuItem::TIMER_SEIREKI, CalendarModeCommand<MenuItem::TIMER_SEIREKI>, true},
    {MenuItem::TIMER_NENGOU, CalendarModeCommand<MenuItem::TIMER_NENGOU>, true},

    // Macros: the editor's templates, then the memo's switch and templates.
    {MenuItem::M_MACRO_DAY2, MacroTemplate<MenuItem::M_MACRO_DAY2>, true},
    {MenuItem::M_MACRO_DAY, MacroTemplate<MenuItem::M_MACRO_DAY>, true},
    {MenuItem::M_MACRO_OLD, MacroTemplate<MenuItem::M_MACRO_OLD>, true},
    {MenuItem::M_MACRO_NDAY, MacroTemplate<MenuItem::M_MACRO_NDAY>, true},
    {MenuItem::M_MACRO_BEEP, MacroTemplate<MenuItem::M_MACRO_BEEP>, true},
    {MenuItem::M_MACRO_COLOR, MacroTemplate<MenuItem::M_MACRO_COLOR>, true},
    {MenuItem::M_MACRO_BLINK, MacroTemplate<MenuItem::M_MACRO_BLINK>, true},
    {MenuItem::M_MACRO_DEL, MacroTemplate<MenuItem::M_MACRO_DEL>, true},
    {MenuItem::RUN_MACRO, RunMacroCommand, true},
    {MenuItem::MACRO_DAY2, MacroTemplate<MenuItem::MACRO_DAY2>, true},
    {MenuItem::MACRO_DAY, MacroTemplate<MenuItem::MACRO_DAY>, true},
    {MenuItem::MACRO_OLD, MacroTemplate<MenuItem::MACRO_OLD>, true},
    {MenuItem::MACRO_NDAY, MacroTemplate<MenuItem::MACRO_NDAY>, true},
    {MenuItem::MACRO_BEEP, MacroTemplate<MenuItem::MACRO_BEEP>, true},
    {MenuItem::MACRO_COLOR, MacroTemplate<MenuItem::MACRO_COLOR>, true},
    {MenuItem::MACRO_BLINK, MacroTemplate<MenuItem::MACRO_BLINK>, true},
    {MenuItem::MACRO_DEL, MacroTemplate<MenuItem::MACRO_DEL>, true},

    // Fonts, colours and alignment; the editor's own three leave the drag alone.
    {MenuItem::M_FILE_FONT_SEL, MemoFontCommand, true},
    {MenuItem::M_FILE_FONT_ALL, AllMemosFontCommand, true},
    {MenuItem::M_FILE_COLOR_F_SEL, MemoTextColourCommand, true},
    {MenuItem::M_FILE_COLOR_F_ALL, AllMemosTextColourCommand, true},
    {MenuItem::M_FILE_COLOR_B_SEL, MemoBackColourCommand, true},
    {MenuItem::M_FILE_COLOR_B_ALL, AllMemosBackColourCommand, true},
    {MenuItem::M_CHR_ALIGN_L, [](Program& p) { AlignMemoCommand(p, Alignment::Left); }, true},
    {MenuItem::M_CHR_ALIGN_M, [](Program& p) { AlignMemoCommand(p, Alignment::Center); }, true},
    {MenuItem::M_CHR_ALIGN_R, [](Program& p) { AlignMemoCommand(p, Alignment::Right); }, true},
    {MenuItem::SETTEI_FONT, EditorFontCommand, false},
    {MenuItem::SETTEI_MOJICOL, EditorTextColourCommand, false},
    {MenuItem::SETTEI_BACKCOL, EditorBackColourCommand, false},

    // The clipboard.
    {MenuItem::CLIP_COPY_TEXT_NEW, CopyMemoTextCommand, true},
    {MenuItem::CLIP_COPY_TEXT_ADD, AppendCopyMemoTextCommand, true},
    {MenuItem::CLIP_PASTE_TEXT_NEW, PasteMemoTextCommand, true},
    {MenuItem::CLIP_PASTE_TEXT_ADD, AppendPasteMemoTextCommand, true},

    // Pictures.
    {MenuItem::M_FILE_IMAGE_SET, SetPictureCommand, true},
    {MenuItem::M_FILE_IMAGE_CLEAR, ClearPictureCommand, true},
    {MenuItem::M_IMAGE_SIZE, PictureSizeCommand, true},
    {MenuItem::M_IMAGE_WIDTH, FitPictureWidthCommand, true},
    {MenuItem::M_IMAG_HEIGHT, FitPictureHeightCommand, true},

    // About and the end of the program.
    {MenuItem::M_FILE_Kamiba, ShowAboutMessage, true},
    {MenuItem::M_FILE_Kamiba_1, ShowAboutMessage, true},
    {MenuItem::M_FILE_END, QuitProgram, false},
    {MenuItem::M_FILE_END_1, QuitProgram, false},
};
// clang-format on

}  // namespace

// The span refers to the constant array itself, which lives as long as the program, so callers may
// keep it.
std::span<const CommandRow> CommandTable() {
    return kCommands;
}

// Returns a copy of the row, so a caller gets no pointer into the index. An item without a row and
// a value outside the menu's range both give nullopt, and the caller need not tell them apart.
std::optional<CommandRow> CommandRowOf(MenuItem item) {
    // A static local is initialised once, on the first call, and the language makes that
    // initialisation safe when several threads arrive together. Later calls only read the finished
    // index.
    static const auto index = [] {
        // The empty braces set the pointers to null, and null is what marks an item without a row
        // in the test below.
        std::array<const CommandRow*, kMenuItemCount> rows{};
        // The index points into kCommands, which is never moved or changed, so the pointers stay
        // valid. If two rows named the same item, the later one would win. The subscript is
        // unchecked, so an item used in a row must have a MenuIndex below kMenuItemCount.
        for (const CommandRow& row : kCommands) rows[MenuIndex(row.item)] = &row;
        return rows;
    }();
    // The range test has to come first: || stops there for a value that is too large, and the
    // array is not read past its end.
    if (MenuIndex(item) >= kMenuItemCount || index[MenuIndex(item)] == nullptr) return std::nullopt;
    return *index[MenuIndex(item)];
}

// An item that is refused or has no row returns before anything is changed, so the drag state also
// stays as it was. Only an item whose handler has run can end the drag.
void OnMenuCommand(Program& p, MenuItem item) {
    if (item == MenuItem::ROOT) return;
    // The platform shows a disabled item greyed out; one that arrives anyway is refused here.
    if (!p.Menus.Enabled(item)) return;
    // A heading or submenu can be enabled and still arrive here; it has no row and is ignored.
    const std::optional<CommandRow> row = CommandRowOf(item);
    if (!row) return;
    // The handler runs before the drag is reset, so it still sees DragState as it was when the
    // command arrived.
    row->handler(p);
    // Peeling off a memo through M_FILE_HAGASU leaves the state at Idle, while M_FILE_MODOSU has
    // false in its row and leaves it alone. M_FILE_END has false too, so p is not touched here
    // once QuitProgram has returned.
    if (row->endsDrag) p.DragState = DragStage::Idle;
}

}  // namespace kamiba
