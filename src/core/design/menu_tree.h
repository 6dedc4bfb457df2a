/*
 * Describes the menus as data: one row list is expanded twice, here into the MenuItem enumerators
 * and in the table function into MenuEntry values. Because both come from the same rows in the
 * same order, an item's number is also its position in the table, and MenuIndex and MenuEntryOf
 * rely on that instead of searching. Each row names its parent, so the flat list carries the tree,
 * and a reader can build it in one pass from front to back. Other code, such as the calendar modes
 * and the macro templates, refers to an entry by its MenuItem value, so captions need not be
 * unique.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The whole menu tree of the program, as one table. The editor's menu bar and the memo pop-up menu
// (the submenu of M_FILE) are both built from it. Captions never change at run time.
namespace kamiba {

// In the rows below, a Submenu is the one kind that other rows name as their parent. A Heading has
// no children: the commands shown under it are its siblings, as CALENDAR_AUTO_IMG and
// CALENDAR_AUTO_IMG_KON both have AUTO as parent. Separator rows carry the caption "-" and still
// have an item of their own, so they take up a number and a table position like the rest. The kind
// decides this, not the name: MACRO_TEMP is a Separator too.
enum class MenuKind { Command, Submenu, Separator, Heading };

// X(item, parent, kind, caption), in menu order; a parent is listed before its children.
// clang-format off
#define KAMIBA_MENU_ITEMS(X)                                                                   \
    X(M_FILE_HARITUKE, ROOT, Command, "貼り付け")                                              \
    X(M_FILE_HARIKAE, ROOT, Command, "貼り替え")                                               \
    X(M_FILE_YAME, ROOT, Command, "や～めた")                                                  \
    X(SETTEI, ROOT, Submenu, "その他")                                                         \
    X(SETTEI_FONT, SETTEI, Command, "文字の種類")                                              \
    X(SETTEI_MOJICOL, SETTEI, Command, "文字の色")                                             \
    X(SETTEI_BACKCOL, SETTEI, Command, "メモの色")                                             \
    X(SETTEI_CAL, SETTEI, Submenu, "カレンダー")                                               \
    X(SETTEI_CAL_SET, SETTEI_CAL, Command, "今      月")                                       \
    X(SETTEI_CAL_SET_YM, SETTEI_CAL, Command, "年月指定")                                      \
    X(M_MACRO, SETTEI, Submenu, "マクロ")                                                      \
    X(M_MACRO_DAY2, M_MACRO, Command, "日時 FORM(年号)")                                       \
    X(M_MACRO_DAY, M_MACRO, Command, "日時 FORM(西暦)")                                        \
    X(M_MACRO_OLD, M_MACRO, Command, "年齢 FORM")                                              \
    X(M_MACRO_NDAY, M_MACRO, Command, "何日 FORM")                                             \
    X(M_MACRO_BEEP, M_MACRO, Command, "通知音 FORM")                                           \
    X(M_MACRO_COLOR, M_MACRO, Command, "通知色 FORM")                                          \
    X(M_MACRO_BLINK, M_MACRO, Command, "点滅 FORM")                                            \
    X(M_MACRO_DEL, M_MACRO, Command, "期限 FORM")                                              \
    X(SETTEI_MODOSU, SETTEI, Command, "もどす")                                                \
    X(SEP001, SETTEI, Separator, "-")                                                          \
    X(M_FILE_Kamiba_1, SETTEI, Command, "かみばについて")                                      \
    X(SEP002, SETTEI, Separator, "-")                                                          \
    X(M_FILE_END_1, SETTEI, Command, "かみば終了")                                             \
    X(M_FILE, ROOT, Submenu, "その他_2")                                                       \
    X(MEMO_NEW, M_FILE, Command, "メモ-新規")                                                  \
    X(MEMO_EDIT, M_FILE, Command, "メモ-編集")                                                 \
    X(CLIP_COPY, M_FILE, Submenu, "編集")                                                      \
    X(CLIP_COPY_TEXT_NEW, CLIP_COPY, Command, "コピー")                                        \
    X(CLIP_COPY_TEXT_ADD, CLIP_COPY, Command, "追加コピー")                                    \
    X(SEP005, CLIP_COPY, Separator, "-")                                                       \
    X(CLIP_PASTE_TEXT_NEW, CLIP_COPY, Command, "貼り付け")                                     \
    X(CLIP_PASTE_TEXT_ADD, CLIP_COPY, Command, "追加貼り付け")                                 \
    X(M_SETTEI, M_FILE, Submenu, "設定")                                                       \
    X(M_FILE_FONT, M_SETTEI, Submenu, "文字の設定")                                            \
    X(M_FILE_FONT_SEL, M_FILE_FONT, Command, "選択したメモ")                                   \
    X(M_FILE_FONT_ALL, M_FILE_FONT, Command, "すべてのメモ")                                   \
    X(M_CHR_ARGN, M_SETTEI, Submenu, "文字の配置")                                             \
    X(M_CHR_ALIGN_L, M_CHR_ARGN, Command, "左あわせ")                                          \
    X(M_CHR_ALIGN_M, M_CHR_ARGN, Command, "中あわせ")                                          \
    X(M_CHR_ALIGN_R, M_CHR_ARGN, Command, "右あわせ")                                          \
    X(M_FILE_COLOR, M_SETTEI, Submenu, "色の設定")                                             \
    X(M_FILE_COLOR_F_SEL, M_FILE_COLOR, Command, "選択した文字の色")                           \
    X(M_FILE_COLOR_B_SEL, M_FILE_COLOR, Command, "選択したメモの色")                           \
    X(SEP003, M_FILE_COLOR, Separator, "-")                                                    \
    X(M_FILE_COLOR_F_ALL, M_FILE_COLOR, Command, "すべての文字の色")                           \
    X(M_FILE_COLOR_B_ALL, M_FILE_COLOR, Command, "すべてのメモの色")                           \
    X(MENU_TOP, M_SETTEI, Command, "常に手前に表示")                                           \
    X(M_STY3D, M_SETTEI, Command, "３Ｄ表示")                                                  \
    X(M_FILE_NARABI, M_FILE, Submenu, "整　列")                                                \
    X(M_FILE_GR, M_FILE_NARABI, Submenu, "画面右")                                             \
    X(M_FILE_NARABI_RN, M_FILE_GR, Command, "画面右－並べる")                                  \
    X(M_FILE_NARABI_R, M_FILE_GR, Command, "画面右－重ねる")                                   \
    X(M_FILE_NARABI_RD, M_FILE_GR, Command, "画面右－内容で")                                  \
    X(M_FILE_NARABI_RC, M_FILE_GR, Command, "画面右－色で")                                    \
    X(M_FILE_NARABI_RW, M_FILE_GR, Command, "画面右－幅で")                                    \
    X(M_FILE_GL, M_FILE_NARABI, Submenu, "画面左")                                             \
    X(M_FILE_NARABI_LN, M_FILE_GL, Command, "画面左－並べる")                                  \
    X(M_FILE_NARABI_L, M_FILE_GL, Command, "画面左－重ねる")                                   \
    X(M_FILE_NARABI_LD, M_FILE_GL, Command, "画面左－内容で")                                  \
    X(M_FILE_NARABI_LC, M_FILE_GL, Command, "画面左－色で")                                    \
    X(M_FILE_NARABI_LW, M_FILE_GL, Command, "画面左－幅で")                                    \
    X(M_FILE_NARABI_W, M_FILE_NARABI, Command, "メモの幅を統一")                               \
    X(SEP004, M_FILE_NARABI, Separator, "-")                                                   \
    X(M_FILE_NARABI_TGF, M_FILE_NARABI, Command, "対象外")                                     \
    X(M_FILE_IMAGE, M_FILE, Submenu, "イメージ")                                               \
    X(M_FILE_IMAGE_SET, M_FILE_IMAGE, Command, "貼り付け")                                     \
    X(M_FILE_IMAGE_CLEAR, M_FILE_IMAGE, Command, "クリア")                                     \
    X(M_IMAGE_SIZE, M_FILE_IMAGE, Command, "絵のサイズ")                                       \
    X(M_IMAGE_WIDTH, M_FILE_IMAGE, Command, "幅にあわす")                                      \
    X(M_IMAG_HEIGHT, M_FILE_IMAGE, Command, "高さにあわす")                                    \
    X(CALENDAR, M_FILE, Submenu, "カレンダー")                                                 \
    X(CALENDAR_SET, CALENDAR, Command, "今      月")                                           \
    X(CALENDAR_SET_YM, CALENDAR, Command, "年月指定")                                          \
    X(OPTION_R, M_FILE, Submenu, "メモのロック")                                               \
    X(OPTION_LOCK, OPTION_R, Command, "一人でロック")                                          \
    X(OPTION_LOCK_ASET, OPTION_R, Command, "みんなでロック")                                   \
    X(OPTION_LOCK_ACAN, OPTION_R, Command, "みんなでやめる")                                   \
    X(AUTO, M_FILE, Submenu, "自動更新")                                                       \
    X(CALENDAR_AUTO_IMG, AUTO, Heading, "カレンダー(Image)")                                   \
    X(SEP008, AUTO, Separator, "-")                                                            \
    X(CALENDAR_AUTO_IMG_KON, AUTO, Command, "      今   月")                                    \
    X(CALENDAR_AUTO_IMG_RAI, AUTO, Command, "      来   月")                                    \
    X(CALENDAR_AUTO_IMG_SEN, AUTO, Command, "      先   月")                                    \
    X(SEP009, AUTO, Separator, "-")                                                            \
    X(CALENDAR_AUTO, AUTO, Heading, "カレンダー(Text)")                                        \
    X(SEP006, AUTO, Separator, "-")                                                            \
    X(CALENDAR_AUTO_KON, AUTO, Command, "      今   月")                                        \
    X(CALENDAR_AUTO_RAI, AUTO, Command, "      来   月")                                        \
    X(CALENDAR_AUTO_SEN, AUTO, Command, "      先   月")                                        \
    X(SEP007, AUTO, Separator, "-")                                                            \
    X(TIMER_SEIREKI, AUTO, Command, "時計（西暦）")                                            \
    X(TIMER_NENGOU, AUTO, Command, "時計（年号）")                                             \
    X(MACRO, M_FILE, Submenu, "マクロ")                                                        \
    X(RUN_MACRO, MACRO, Command, "マクロ実行")                                                 \
    X(MACRO_TEMP, MACRO, Separator, "-")                                                       \
    X(MACRO_DAY2, MACRO, Command, "日時 FORM(年号)")                                           \
    X(MACRO_DAY, MACRO, Command, "日時 FORM(西暦)")                                            \
    X(MACRO_OLD, MACRO, Command, "年齢 FORM")                                                  \
    X(MACRO_NDAY, MACRO, Command, "何日 FORM")                                                 \
    X(MACRO_BEEP, MACRO, Command, "通知音 FORM")                                               \
    X(MACRO_COLOR, MACRO, Command, "通知色 FORM")                                              \
    X(MACRO_BLINK, MACRO, Command, "点滅 FORM")                                                \
    X(MACRO_DEL, MACRO, Command, "期限 FORM")                                                  \
    X(M_FILE_HAGASU, M_FILE, Command, "はがす")                                                \
    X(M_FILE_MODOSU, M_FILE, Command, "もどす")                                                \
    X(DMY01, M_FILE, Separator, "-")                                                           \
    X(M_FILE_Kamiba, M_FILE, Command, "かみばについて")                                        \
    X(DMY02, M_FILE, Separator, "-")                                                           \
    X(M_FILE_END, M_FILE, Command, "かみば終了")
// clang-format on

// ROOT stands for the menu bar itself.
enum class MenuItem : int {
// Keeps the first argument of a row and drops the other three, so a row becomes one enumerator
// followed by a comma. Two rows with the same item name therefore fail to compile. A parent listed
// after its child does compile, so that order has to be kept by hand when rows are added or moved.
#define KAMIBA_MENU_ENUM(item, parent, kind, caption) item,
    // Numbers run from 0 in row order: M_FILE_HARITUKE is 0, M_FILE_HARIKAE 1, M_FILE_YAME 2,
    // SETTEI 3 and its first child SETTEI_FONT 4. A row inserted in the middle raises the number
    // of each row after it, so a number means the same item only within one build. ROOT has to
    // stay behind the expansion and without a value of its own, since the item count is taken from
    // it.
    KAMIBA_MENU_ITEMS(KAMIBA_MENU_ENUM)
#undef KAMIBA_MENU_ENUM
        ROOT
};

// ROOT follows the last row and numbering starts at 0, so its value equals the number of rows:
// three rows would be numbered 0, 1 and 2, and ROOT would be 3. Separators, headings and submenus
// are counted along with the commands. The count follows the list by itself when a row is added or
// removed.
inline constexpr std::size_t kMenuItemCount = static_cast<std::size_t>(MenuItem::ROOT);

// One row of the list in a form that can be read at run time. Both strings are views of string
// literals, which last as long as the program, so an entry can be copied freely and owns nothing.
struct MenuEntry {
    // Repeats the entry's own position, so a loop over the table knows which item it is at without
    // counting.
    MenuItem item;
    // For the other entries the parent's number is lower than the item's own, because parents are
    // listed first. ROOT is the exception: its number is above that of every item and it has no
    // entry, so a walk up the tree must stop on reaching ROOT, before looking it up. From
    // M_MACRO_DAY the walk goes to M_MACRO, then SETTEI, then ROOT.
    MenuItem parent;  // MenuItem::ROOT for the five items of the menu bar
    // Tells a builder what to create for the row; the caption alone does not tell a submenu from a
    // command or a heading.
    MenuKind kind;
    // Made from the row's first argument by the preprocessor, so it matches the enumerator letter
    // for letter, including mixed case as in M_FILE_Kamiba. Renaming an item changes this string
    // as well.
    std::string_view name;     // the item's upper-case name, e.g. "M_FILE_HARITUKE"
    // Not a key: 貼り付け is the caption of M_FILE_HARITUKE, CLIP_PASTE_TEXT_NEW and M_FILE_IMAGE_SET.
    // Leading and inner spaces are part of the text, as in the indented month commands under AUTO.
    std::string_view caption;  // the caption, character for character
};

// Every item in menu order (a parent before its children, children in their menu order).
const std::array<MenuEntry, kMenuItemCount>& MenuTable();

// The entry of one item.
const MenuEntry& MenuEntryOf(MenuItem item);

// Position of the item's entry in MenuTable(), valid as an index for every item but ROOT. For ROOT
// the result is kMenuItemCount, one past the last entry, so a caller that may hold ROOT has to
// test for it first. Being constexpr, it can also be used where a compile-time constant is needed.
inline constexpr std::size_t MenuIndex(MenuItem item) {
    return static_cast<std::size_t>(item);
}

}  // namespace kamiba
