/*
 * Checks the menu table, read through MenuTable and MenuEntryOf, against a second copy of the tree
 * typed by hand in kExpected. One test checks that the table can be read from top to bottom with
 * each parent known before its children. Two more compare it with kExpected, first entry by entry
 * and then by the order inside each submenu. The last spells out captions whose characters are
 * easily confused. A change to the menu therefore has to be made in both places, the table and
 * kExpected.
 */
#include "design/menu_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kamiba {
namespace {

// Whoever walks the table once from the top can attach each entry to a parent already met.
TEST(MenuTree, ParentsComeBeforeTheirChildren) {
    std::set<MenuItem> seen;
    for (const MenuEntry& e : MenuTable()) {
        if (e.parent != MenuItem::ROOT) {
            EXPECT_TRUE(seen.count(e.parent)) << e.name;
            // Being listed earlier is not enough: a command, heading or separator can't have
            // children.
            EXPECT_EQ(MenuEntryOf(e.parent).kind, MenuKind::Submenu) << e.name;
        }
        // Added after the check, so an entry named as its own parent fails.
        seen.insert(e.item);
    }
}

// Item and parent are given as text and not as MenuItem values, so the names stored in the table
// are tested too.
struct Row {
    const char* name;
    const char* parent;  // "" for the menu bar
    MenuKind kind;
    const char* caption;
};

// One-letter names keep each row of the table below on one line.
constexpr MenuKind C = MenuKind::Command;
constexpr MenuKind S = MenuKind::Submenu;
constexpr MenuKind P = MenuKind::Separator;
constexpr MenuKind H = MenuKind::Heading;

// The whole tree, typed out from the window and menu design, in menu order within each submenu.
const std::vector<Row> kExpected = {
    {"M_FILE_HARITUKE", "", C, "貼り付け"},
    {"M_FILE_HARIKAE", "", C, "貼り替え"},
    {"M_FILE_YAME", "", C, "や～めた"},
    {"SETTEI", "", S, "その他"},
    {"M_FILE", "", S, "その他_2"},

    {"SETTEI_FONT", "SETTEI", C, "文字の種類"},
    {"SETTEI_MOJICOL", "SETTEI", C, "文字の色"},
    {"SETTEI_BACKCOL", "SETTEI", C, "メモの色"},
    {"SETTEI_CAL", "SETTEI", S, "カレンダー"},
    {"M_MACRO", "SETTEI", S, "マクロ"},
    {"SETTEI_MODOSU", "SETTEI", C, "もどす"},
    {"SEP001", "SETTEI", P, "-"},
    {"M_FILE_Kamiba_1", "SETTEI", C, "かみばについて"},
    {"SEP002", "SETTEI", P, "-"},
    {"M_FILE_END_1", "SETTEI", C, "かみば終了"},

    {"SETTEI_CAL_SET", "SETTEI_CAL", C, "今      月"},
    {"SETTEI_CAL_SET_YM", "SETTEI_CAL", C, "年月指定"},

    {"M_MACRO_DAY2", "M_MACRO", C, "日時 FORM(年号)"},
    {"M_MACRO_DAY", "M_MACRO", C, "日時 FORM(西暦)"},
    {"M_MACRO_OLD", "M_MACRO", C, "年齢 FORM"},
    {"M_MACRO_NDAY", "M_MACRO", C, "何日 FORM"},
    {"M_MACRO_BEEP", "M_MACRO", C, "通知音 FORM"},
    {"M_MACRO_COLOR", "M_MACRO", C, "通知色 FORM"},
    {"M_MACRO_BLINK", "M_MACRO", C, "点滅 FORM"},
    {"M_MACRO_DEL", "M_MACRO", C, "期限 FORM"},

    {"MEMO_NEW", "M_FILE", C, "メモ-新規"},
    {"MEMO_EDIT", "M_FILE", C, "メモ-編集"},
    {"CLIP_COPY", "M_FILE", S, "編集"},
    {"M_SETTEI", "M_FILE", S, "設定"},
    {"M_FILE_NARABI", "M_FILE", S, "整　列"},
    {"M_FILE_IMAGE", "M_FILE", S, "イメージ"},
    {"CALENDAR", "M_FILE", S, "カレンダー"},
    {"OPTION_R", "M_FILE", S, "メモのロック"},
    {"AUTO", "M_FILE", S, "自動更新"},
    {"MACRO", "M_FILE", S, "マクロ"},
    {"M_FILE_HAGASU", "M_FILE", C, "はがす"},
    {"M_FILE_MODOSU", "M_FILE", C, "もどす"},
    {"DMY01", "M_FILE", P, "-"},
    {"M_FILE_Kamiba", "M_FILE", C, "かみばについて"},
    {"DMY02", "M_FILE", P, "-"},
    {"M_FILE_END", "M_FILE", C, "かみば終了"},

    {"CLIP_COPY_TEXT_NEW", "CLIP_COPY", C, "コピー"},
    {"CLIP_COPY_TEXT_ADD", "CLIP_COPY", C, "追加コピー"},
    {"SEP005", "CLIP_COPY", P, "-"},
    {"CLIP_PASTE_TEXT_NEW", "CLIP_COPY", C, "貼り付け"},
    {"CLIP_PASTE_TEXT_ADD", "CLIP_COPY", C, "追加貼り付け"},

    {"M_FILE_FONT", "M_SETTEI", S, "文字の設定"},
    {"M_CHR_ARGN", "M_SETTEI", S, "文字の配置"},
    {"M_FILE_COLOR", "M_SETTEI", S, "色の設定"},
    {"MENU_TOP", "M_SETTEI", C, "常に手前に表示"},
    {"M_STY3D", "M_SETTEI", C, "３Ｄ表示"},
    {"M_FILE_FONT_SEL", "M_FILE_FONT", C, "選択したメモ"},
    {"M_FILE_FONT_ALL", "M_FILE_FONT", C, "すべてのメモ"},
    {"M_CHR_ALIGN_L", "M_CHR_ARGN", C, "左あわせ"},
    {"M_CHR_ALIGN_M", "M_CHR_ARGN", C, "中あわせ"},
    {"M_CHR_ALIGN_R", "M_CHR_ARGN", C, "右あわせ"},
    {"M_FILE_COLOR_F_SEL", "M_FILE_COLOR", C, "選択した文字の色"},
    {"M_FILE_COLOR_B_SEL", "M_FILE_COLOR", C, "選択したメモの色"},
    {"SEP003", "M_FILE_COLOR", P, "-"},
    {"M_FILE_COLOR_F_ALL", "M_FILE_COLOR", C, "すべての文字の色"},
    {"M_FILE_COLOR_B_ALL", "M_FILE_COLOR", C, "すべてのメモの色"},

    {"M_FILE_GR", "M_FILE_NARABI", S, "画面右"},
    {"M_FILE_GL", "M_FILE_NARABI", S, "画面左"},
    {"M_FILE_NARABI_W", "M_FILE_NARABI", C, "メモの幅を統一"},
    {"SEP004", "M_FILE_NARABI", P, "-"},
    {"M_FILE_NARABI_TGF", "M_FILE_NARABI", C, "対象外"},
    {"M_FILE_NARABI_RN", "M_FILE_GR", C, "画面右－並べる"},
    {"M_FILE_NARABI_R", "M_FILE_GR", C, "画面右－重ねる"},
    {"M_FILE_NARABI_RD", "M_FILE_GR", C, "画面右－内容で"},
    {"M_FILE_NARABI_RC", "M_FILE_GR", C, "画面右－色で"},
    {"M_FILE_NARABI_RW", "M_FILE_GR", C, "画面右－幅で"},
    {"M_FILE_NARABI_LN", "M_FILE_GL", C, "画面左－並べる"},
    {"M_FILE_NARABI_L", "M_FILE_GL", C, "画面左－重ねる"},
    {"M_FILE_NARABI_LD", "M_FILE_GL", C, "画面左－内容で"},
    {"M_FILE_NARABI_LC", "M_FILE_GL", C, "画面左－色で"},
    {"M_FILE_NARABI_LW", "M_FILE_GL", C, "画面左－幅で"},

    {"M_FILE_IMAGE_SET", "M_FILE_IMAGE", C, "貼り付け"},
    {"M_FILE_IMAGE_CLEAR", "M_FILE_IMAGE", C, "クリア"},
    {"M_IMAGE_SIZE", "M_FILE_IMAGE", C, "絵のサイズ"},
    {"M_IMAGE_WIDTH", "M_FILE_IMAGE", C, "幅にあわす"},
    {"M_IMAG_HEIGHT", "M_FILE_IMAGE", C, "高さにあわす"},

    {"CALENDAR_SET", "CALENDAR", C, "今      月"},
    {"CALENDAR_SET_YM", "CALENDAR", C, "年月指定"},

    {"OPTION_LOCK", "OPTION_R", C, "一人でロック"},
    {"OPTION_LOCK_ASET", "OPTION_R", C, "みんなでロック"},
    {"OPTION_LOCK_ACAN", "OPTION_R", C, "みんなでやめる"},

    {"CALENDAR_AUTO_IMG", "AUTO", H, "カレンダー(Image)"},
    {"SEP008", "AUTO", P, "-"},
    {"CALENDAR_AUTO_IMG_KON", "AUTO", C, "      今   月"},
    {"CALENDAR_AUTO_IMG_RAI", "AUTO", C, "      来   月"},
    {"CALENDAR_AUTO_IMG_SEN", "AUTO", C, "      先   月"},
    {"SEP009", "AUTO", P, "-"},
    {"CALENDAR_AUTO", "AUTO", H, "カレンダー(Text)"},
    {"SEP006", "AUTO", P, "-"},
    {"CALENDAR_AUTO_KON", "AUTO", C, "      今   月"},
    {"CALENDAR_AUTO_RAI", "AUTO", C, "      来   月"},
    {"CALENDAR_AUTO_SEN", "AUTO", C, "      先   月"},
    {"SEP007", "AUTO", P, "-"},
    {"TIMER_SEIREKI", "AUTO", C, "時計（西暦）"},
    {"TIMER_NENGOU", "AUTO", C, "時計（年号）"},

    {"RUN_MACRO", "MACRO", C, "マクロ実行"},
    {"MACRO_TEMP", "MACRO", P, "-"},
    {"MACRO_DAY2", "MACRO", C, "日時 FORM(年号)"},
    {"MACRO_DAY", "MACRO", C, "日時 FORM(西暦)"},
    {"MACRO_OLD", "MACRO", C, "年齢 FORM"},
    {"MACRO_NDAY", "MACRO", C, "何日 FORM"},
    {"MACRO_BEEP", "MACRO", C, "通知音 FORM"},
    {"MACRO_COLOR", "MACRO", C, "通知色 FORM"},
    {"MACRO_BLINK", "MACRO", C, "点滅 FORM"},
    {"MACRO_DEL", "MACRO", C, "期限 FORM"},
};

// Works in two steps: index the table by name, then look up each expected row. Order plays no part
// here; ChildrenKeepTheirMenuOrder covers it.
TEST(MenuTree, EveryItemHasTheDesignedNameParentKindAndCaption) {
    // Holds pointers into the table, so MenuTable must give access to lasting storage and not
    // return a fresh copy at each call.
    std::map<std::string, const MenuEntry*> byName;
    for (const MenuEntry& e : MenuTable()) {
        // emplace refuses a name that is already there, so a repeated name is reported instead of
        // silently hiding the earlier entry.
        EXPECT_TRUE(byName.emplace(std::string(e.name), &e).second) << "duplicate " << e.name;
        // Compares addresses, not contents: looking up an item must lead to this very entry. If
        // two entries shared one item, at least one of them would fail.
        EXPECT_EQ(&MenuEntryOf(e.item), &e) << e.name;
    }
    // The loop below finds missing entries but not extra ones. With distinct names on both sides,
    // equal sizes rule out the extras.
    ASSERT_EQ(MenuTable().size(), kExpected.size());

    for (const Row& row : kExpected) {
        auto it = byName.find(row.name);
        // An assertion, because the iterator is dereferenced next and end() must not be.
        ASSERT_NE(it, byName.end()) << row.name;
        const MenuEntry& e = *it->second;
        // ROOT stands for the menu bar and is not looked up; it becomes the empty string that the
        // rows use for a top-level parent.
        const std::string parent = e.parent == MenuItem::ROOT ? "" : std::string(MenuEntryOf(e.parent).name);
        EXPECT_EQ(parent, row.parent) << row.name;
        // The name does not settle the kind: MACRO_TEMP, for one, is a separator.
        EXPECT_EQ(e.kind, row.kind) << row.name;
        // The std::string makes this a comparison of the characters, where two const char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(e.caption), row.caption) << row.name;
    }
}

// Groups the names by parent, keeping the order in which they appear, and compares the groups.
// Swapping M_MACRO_DAY2 and M_MACRO_DAY in the table fails, while moving a whole group past
// another one passes, since that does not alter any menu.
TEST(MenuTree, ChildrenKeepTheirMenuOrder) {
    std::map<std::string, std::vector<std::string>> expected, actual;
    // The first use of a parent creates its empty list, so a submenu without children does not
    // appear in either map.
    for (const Row& row : kExpected) expected[row.parent].push_back(row.name);
    for (const MenuEntry& e : MenuTable()) {
        const std::string parent = e.parent == MenuItem::ROOT ? "" : std::string(MenuEntryOf(e.parent).name);
        actual[parent].push_back(std::string(e.name));
    }
    EXPECT_EQ(actual, expected);
}

// The rows above hold these captions as typed characters, where a lookalike could slip into both
// copies unseen. Here the doubtful ones are given as UTF-8 bytes or as counted spaces.
TEST(MenuTree, FullWidthAndSpacedCaptionsAreTheRightCharacters) {
    // Characters that look alike but are not: the full-width hyphen-minus U+FF0D in the arrangement
    // items, the ideographic space U+3000 in 整　列, the wave dash of や～めた as CP932 maps it (U+FF5E).
    EXPECT_EQ(MenuEntryOf(MenuItem::M_FILE_NARABI_R).caption, "画面右\xEF\xBC\x8D重ねる");
    EXPECT_EQ(MenuEntryOf(MenuItem::M_FILE_NARABI).caption, "整\xE3\x80\x80列");
    EXPECT_EQ(MenuEntryOf(MenuItem::M_FILE_YAME).caption, "や\xEF\xBD\x9Eめた");
    // Six spaces before the first character and three between the two, all plain ASCII, unlike the
    // ideographic space above.
    EXPECT_EQ(MenuEntryOf(MenuItem::CALENDAR_AUTO_RAI).caption,
              std::string(6, ' ') + "来" + std::string(3, ' ') + "月");
    // Here the six spaces stand between the two characters, with none in front.
    EXPECT_EQ(MenuEntryOf(MenuItem::CALENDAR_SET).caption, "今" + std::string(6, ' ') + "月");
}

}  // namespace
}  // namespace kamiba
