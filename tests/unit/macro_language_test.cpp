/*
 * Checks how macros written as "$(keyword,argument)$" in a text are expanded. ExpandMacros gets
 * the text, the current time and a callback; it returns the text to show and reports effects such
 * as a beep through the callback, whose answer decides whether the expansion goes on.
 * SplitMacroParts, which cuts one macro at its commas into a table, and the two deadline functions
 * are tested alone. The time is passed in with each call that needs it, so the results do not
 * change with the day.
 */
#include "macro/macro_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kamiba {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using Effects = std::vector<MacroEffect>;

constexpr MacroEffect kInvert = MacroEffect::InvertColours;
constexpr MacroEffect kBeep = MacroEffect::Beep;
constexpr MacroEffect kRemove = MacroEffect::Remove;

// The default time of 14:07:00 lies between the deadlines of 14:06 and 14:08 in the rows below, so
// they cover both sides of it.
DateTime At(int y, unsigned mo, unsigned d, int h = 14, int mi = 7, int s = 0) {
    return DateTime{std::chrono::year_month_day{year{y}, month{mo}, day{d}}, h, mi, s};
}

// Wednesday 1995/03/15 14:07:00.
const DateTime kMarch15 = At(1995, 3, 15);

// The effects are listed in the order they are reported. The name ends up in the test's name, so
// it has to be unique and made of letters, digits and underscores.
struct ExpandRow {
    const char* name;
    std::string text;
    DateTime now;
    std::string shown;
    Effects effects;
};

void PrintTo(const ExpandRow& row, std::ostream* os) {
    *os << row.name;
}

class ExpandMacrosTable : public ::testing::TestWithParam<ExpandRow> {};

TEST_P(ExpandMacrosTable, ShowsTheValuesAndCarriesOutTheEffectsInOrder) {
    const ExpandRow& row = GetParam();
    Effects effects;
    // Records the effect and lets the expansion go on, even for Remove. That is why a passed
    // deadline still has a text to show in this table.
    const auto shown = ExpandMacros(row.text, row.now, [&effects](MacroEffect e) {
        effects.push_back(e);
        return true;
    });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, row.shown);
    EXPECT_EQ(effects, row.effects);
}

// Age is the difference in years, less one until the birthday: 1960/05/20 gives 34 on 1995/05/19
// and 35 a day later. Days are counted between dates alone, so 23:59 tomorrow is 1. A macro ends
// at the first ")$": in "$(日時,$(点滅)$)$" the pattern is "$(点滅", copied because it holds no codes,
// and the remaining ")$" follows it. The result looks like a macro but reports no effect. An
// argument that is no date gives 書式エラー, also without an effect.
INSTANTIATE_TEST_SUITE_P(
    Macros, ExpandMacrosTable,
    ::testing::Values(
        // 日時
        ExpandRow{"date_in_a_sentence", "Today: $(日時,yyyy/mm/dd)$.", kMarch15, "Today: 1995/03/15.", {}},
        ExpandRow{
            "western_template", "$(日時,yyyy/mm/dd hh:mm (ddd))$", kMarch15, "1995/03/15 14:07 (Wed)", {}},
        ExpandRow{"era_template_heisei",
                  "$(日時,ggg ee年 mm月 dd日 hh時 mm分 (aaa))$",
                  kMarch15,
                  "平成 07年 03月 15日 14時 07分 (水)",
                  {}},
        ExpandRow{"era_template_last_day_of_heisei",
                  "$(日時,ggg ee年 mm月 dd日 (aaa))$",
                  At(2019, 4, 30),
                  "平成 31年 04月 30日 (火)",
                  {}},
        ExpandRow{"era_template_first_day_of_reiwa",
                  "$(日時,ggg ee年 mm月 dd日 hh時 mm分 (aaa))$",
                  At(2019, 5, 1, 9, 30),
                  "令和 01年 05月 01日 09時 30分 (水)",
                  {}},
        ExpandRow{"space_belongs_to_the_pattern", "$(日時, yyyy)$", kMarch15, " 1995", {}},
        ExpandRow{"third_part_ignored", "$(日時,yyyy,mm)$", kMarch15, "1995", {}},
        ExpandRow{"empty_pattern_writes_date_and_time", "$(日時)$", kMarch15, "1995/03/15 14:07:00", {}},
        ExpandRow{"space_before_keyword_stays", "$( 日時,yyyy)$", kMarch15, "$( 日時,yyyy)$", {}},
        ExpandRow{"space_after_keyword_stays", "$(日時 ,yyyy)$", kMarch15, "$(日時 ,yyyy)$", {}},
        ExpandRow{"unknown_keyword_stays", "a$(x,1)$b", kMarch15, "a$(x,1)$b", {}},
        ExpandRow{"empty_keyword_stays", "$()$", kMarch15, "$()$", {}},
        // 年齢
        ExpandRow{"age_on_the_day_before_the_birthday", "$(年齢,1960/05/20)$", At(1995, 5, 19), "34", {}},
        ExpandRow{"age_on_the_birthday", "$(年齢,1960/05/20)$", At(1995, 5, 20), "35", {}},
        ExpandRow{"age_a_month_after", "$(年齢,1960/05/20)$", At(1995, 6, 1), "35", {}},
        ExpandRow{"age_of_a_leap_day_child_before_march", "$(年齢,2000/02/29)$", At(2001, 2, 28), "0", {}},
        ExpandRow{"age_of_a_leap_day_child_in_march", "$(年齢,2000/2/29)$", At(2001, 3, 1), "1", {}},
        ExpandRow{"age_before_birth_is_negative", "$(年齢,1996/01/01)$", kMarch15, "-1", {}},
        ExpandRow{"age_of_an_impossible_day", "$(年齢,1995/02/30)$", kMarch15, "書式エラー", {}},
        // 何日
        ExpandRow{"days_to_a_future_date", "$(何日,1995/03/18)$", kMarch15, "3", {}},
        ExpandRow{"days_to_today", "$(何日,1995/03/18)$", At(1995, 3, 18, 23, 59, 59), "0", {}},
        ExpandRow{"days_to_a_past_date", "$(何日,1995/03/18)$", At(1995, 3, 19, 0, 0, 0), "-1", {}},
        ExpandRow{"days_ignore_the_time", "$(何日,1995/03/16 23:59)$", kMarch15, "1", {}},
        ExpandRow{"days_over_a_leap_day", "$(何日,2024/03/01)$", At(2024, 2, 28), "2", {}},
        ExpandRow{"days_over_the_year_end", "$(何日,2000/01/01)$", At(1999, 12, 31), "1", {}},
        ExpandRow{"days_over_the_era_change", "$(何日,2019/05/01)$", At(2019, 4, 30), "1", {}},
        ExpandRow{"days_of_a_text", "$(何日,abc)$", kMarch15, "書式エラー", {}},
        // 点滅
        ExpandRow{"blink_shows_nothing_and_inverts", "$(点滅)$Meeting", kMarch15, "Meeting", {kInvert}},
        ExpandRow{"two_blinks_invert_twice", "$(点滅)$a$(点滅)$", kMarch15, "a", {kInvert, kInvert}},
        // 期限, 通知音, 通知色
        ExpandRow{"deadline_at_its_minute",
                  "$(期限,1995/03/15 14:00)$",
                  At(1995, 3, 15, 14, 0, 0),
                  "表示期限[1995/03/15 14:00]",
                  {}},
        ExpandRow{"deadline_one_second_after",
                  "$(期限,1995/03/15 14:00)$",
                  At(1995, 3, 15, 14, 0, 1),
                  "表示期限[1995/03/15 14:00]",
                  {kRemove}},
        ExpandRow{"deadline_written_short",
                  "$(期限,1995/3/5 9:05)$",
                  At(1995, 3, 5, 9, 0),
                  "表示期限[1995/03/05 09:05]",
                  {}},
        ExpandRow{"deadline_without_time_is_midnight",
                  "$(期限,1995/03/16)$",
                  kMarch15,
                  "表示期限[1995/03/16 00:00]",
                  {}},
        ExpandRow{"deadline_of_a_text_removes_nothing", "$(期限,abc)$", At(2030, 1, 1), "書式エラー", {}},
        ExpandRow{"sound_at_its_minute",
                  "$(通知音,1995/03/15 14:00)$",
                  At(1995, 3, 15, 14, 0, 0),
                  "通知音[1995/03/15 14:00]",
                  {}},
        ExpandRow{"sound_one_second_after",
                  "$(通知音,1995/03/15 14:00)$",
                  At(1995, 3, 15, 14, 0, 1),
                  "通知音[1995/03/15 14:00]",
                  {kBeep}},
        ExpandRow{"sound_a_day_later",
                  "$(通知音,1995/03/15 14:00)$",
                  At(1995, 3, 16, 0, 0, 0),
                  "通知音[1995/03/15 14:00]",
                  {kBeep}},
        ExpandRow{"colour_before_its_time",
                  "$(通知色,1995/03/15 14:08)$",
                  kMarch15,
                  "通知色[1995/03/15 14:08]",
                  {}},
        ExpandRow{"colour_after_its_time",
                  "$(通知色,1995/03/15 14:06)$",
                  kMarch15,
                  "通知色[1995/03/15 14:06]",
                  {kInvert}},
        ExpandRow{"error_leaves_the_other_macros_working",
                  "$(期限,x)$ $(点滅)$$(日時,yyyy)$",
                  kMarch15,
                  "書式エラー 1995",
                  {kInvert}},
        // The scan
        ExpandRow{"unterminated_macro_stays", "a $(b", kMarch15, "a $(b", {}},
        ExpandRow{"rest_after_an_unterminated_opening_stays", "$(日時,yyyy)$ $(x", kMarch15, "1995 $(x", {}},
        ExpandRow{"macro_ends_at_the_first_closing", "$()$)$", kMarch15, "$()$)$", {}},
        ExpandRow{"inserted_value_is_not_scanned_again", "$(日時,$(点滅)$)$", kMarch15, "$(点滅)$", {}},
        ExpandRow{"macro_of_25_parts_keeps_its_first_19",
                  "$(日時,yyyy,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w)$",
                  kMarch15,
                  "1995",
                  {}},
        ExpandRow{"no_macro_at_all", "plain, text", kMarch15, "plain, text", {}}),
    [](const auto& row) { return std::string(row.param.name); });

// At 14:07 the deadline of 14:00 has passed, so Remove is reported after the first inversion and
// the callback answers false. The second blink and the sound, long due, must then report nothing.
TEST(ExpandMacros, ARemovalEndsTheExpansionAndNothingAfterItIsEvaluated) {
    Effects effects;
    const auto shown = ExpandMacros("$(点滅)$$(期限,1995/03/15 14:00)$$(点滅)$$(通知音,1990/01/01)$",
                                    kMarch15, [&effects](MacroEffect e) {
                                        effects.push_back(e);
                                        return e != kRemove;
                                    });
    // A missing result, unlike an empty text, tells that the expansion was ended.
    EXPECT_FALSE(shown.has_value());
    EXPECT_EQ(effects, (Effects{kInvert, kRemove}));
}

// The count leaves out index 0 and the terminator, so a keyword with one argument has the count 2.
struct SplitRow {
    const char* name;
    std::string macro;
    int count;
    std::vector<std::string> parts;  // entries 1 to count
};

void PrintTo(const SplitRow& row, std::ostream* os) {
    *os << row.name;
}

class SplitMacroPartsTable : public ::testing::TestWithParam<SplitRow> {};

// Index 0 stays empty, the parts run from 1 to the count, and an empty entry follows. With 19
// parts that terminator is at index 20, so the table needs at least 21 entries.
TEST_P(SplitMacroPartsTable, FillsTheTableFromIndexOneWithATerminator) {
    const SplitRow& row = GetParam();
    MacroParts parts;
    // Old content in the table shows whether the split really writes index 0 and the terminator.
    parts.fill("stale");
    // A wrong count ends the test here, before the loop compares entries that the split may not
    // have written.
    ASSERT_EQ(SplitMacroParts(row.macro, parts), row.count);
    EXPECT_EQ(parts[0], "");
    for (int k = 1; k <= row.count; ++k)
        EXPECT_EQ(parts[static_cast<std::size_t>(k)], row.parts[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(parts[static_cast<std::size_t>(row.count) + 1], "") << "terminator";
}

// Builds "$(p1,p2,...)$" with n parts; an n below 1 still gives p1.
std::string ManyParts(int n) {
    std::string m = "$(p1";
    for (int k = 2; k <= n; ++k) m += ",p" + std::to_string(k);
    return m + ")$";
}

// The names match those of ManyParts, so PartNames(19) is what must remain of 20 or 40 parts: the
// first nineteen, with the rest dropped and not joined to the last.
std::vector<std::string> PartNames(int n) {
    std::vector<std::string> names;
    for (int k = 1; k <= n; ++k) names.push_back("p" + std::to_string(k));
    return names;
}

// Empty parts count: "$(a,,)$" has three and "$()$" has one. An empty entry can therefore be a
// part as well as the terminator, and only the count tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Macros, SplitMacroPartsTable,
    ::testing::Values(SplitRow{"empty_keyword", "$()$", 1, {""}},
                      SplitRow{"keyword_alone", "$(点滅)$", 1, {"点滅"}},
                      SplitRow{"keyword_and_argument", "$(日時,yyyy)$", 2, {"日時", "yyyy"}},
                      SplitRow{"spaces_kept", "$( a , b )$", 2, {" a ", " b "}},
                      SplitRow{"empty_parts", "$(a,,)$", 3, {"a", "", ""}},
                      SplitRow{"nineteen_parts_fill_the_table", ManyParts(19), 19, PartNames(19)},
                      SplitRow{"twenty_parts_keep_nineteen", ManyParts(20), 19, PartNames(19)},
                      SplitRow{"forty_parts_keep_nineteen", ManyParts(40), 19, PartNames(19)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MacroDeadline, IsWrittenInFixedFieldsAndPastFromTheSecondAfterItsMinute) {
    EXPECT_EQ(MacroDeadline("1995/3/5 9:05"), "1995/03/05 09:05");
    // The written form drops the seconds without rounding: 09:05:59 becomes 09:05.
    EXPECT_EQ(MacroDeadline("1995/03/05 09:05:59"), "1995/03/05 09:05");
    // A time alone names no day, so there is no deadline to write.
    EXPECT_EQ(MacroDeadline("9:05"), std::nullopt);
    EXPECT_FALSE(MacroDeadlinePast("1995/03/15 14:00", At(1995, 3, 15, 14, 0, 0)));
    // The comparison includes the seconds of the current time, and the exact minute itself is not
    // yet past.
    EXPECT_TRUE(MacroDeadlinePast("1995/03/15 14:00", At(1995, 3, 15, 14, 0, 1)));
    EXPECT_FALSE(MacroDeadlinePast("1995/03/15 14:00", At(1995, 3, 15, 13, 59, 59)));
    // One minute later, but in a new year: month, day and hour are all smaller, so the year has to
    // weigh first.
    EXPECT_TRUE(MacroDeadlinePast("1995/12/31 23:59", At(1996, 1, 1, 0, 0, 0)));
}

}  // namespace
}  // namespace kamiba
