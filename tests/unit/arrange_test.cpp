/*
 * Checks the commands that arrange memos on the screen, from the sort keys up to the finished
 * window positions. Table rows are turned into a settings file, the program is started from it, a
 * menu command is sent, and the windows and the rewritten file are compared with the row. Other
 * tests call the key builder and the list comparison directly, so a wrong order can be told apart
 * from a wrong placement. The settings have to be written before the start, since the memos come
 * from that file and a memo's slot is its position in it.
 */
#include "arrange/arrange.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"

namespace kamiba {
namespace {

using enum MenuItem;

// One memo of a settings file.
struct M {
    // The tables fill this struct by position, so {"b", 0, 10, 2000, 3600} means text, left, top,
    // width and height, and fields left out keep their defaults. Swapping two of the int fields
    // would still compile but would change what the rows mean.
    std::string text;
    int left = 1000;
    int top = 1000;
    int width = 1000;
    int height = 1000;
    // Ten settings of one character. For arrangements the ninth counts: 0 lets the memo take part,
    // 1 and 2 keep it where it is.
    std::string options = "0000000000";
    Rgb back = 8454143;
};

// The fixture's record builder takes no colour, so the usual one is found in the finished record
// and replaced, with its commas, by this memo's colour. If that text were missing, find would
// return npos and replace would throw, so a changed default colour shows up at once.
std::string RecordOf(const M& m) {
    std::string r = ProgramFixture::Record(m.text, m.left, m.top, m.width, m.height, m.options);
    const std::string usual = ",8454143,";
    r.replace(r.find(usual), usual.size(), "," + std::to_string(m.back) + ",");
    return r;
}

// Records are joined in list order with nothing between them, so memo i of the list becomes slot i
// after the start.
std::string FileOf(const std::vector<M>& memos) {
    std::string file;
    for (const M& m : memos) file += RecordOf(m);
    return file;
}

struct Place {
    int left;
    int top;
};

// A memo set, one command, and where every memo ends up (in slot order).
struct ArrangeRow {
    const char* name;
    std::vector<M> memos;
    // LN and RN order by position and put the next column beside the widest memo of the last one.
    // L and R instead step the next column 213 twips in and 160 down. LW sorts by width, RC by
    // colour, LD and RD by text.
    MenuItem command;
    // One place per memo, also for those that stay. Sizes are not listed because an arrangement
    // changes the position alone; the test takes width and height from the memos.
    std::vector<Place> expected;
};

// GoogleTest finds this function through argument-dependent lookup. Without it a failing row would
// be printed as raw bytes instead of its name.
void PrintTo(const ArrangeRow& row, std::ostream* os) {
    *os << row.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ArrangeTable : public ProgramFixture, public ::testing::WithParamInterface<ArrangeRow> {};

// A column is filled downwards with 15 twips between memos, and a memo whose bottom would pass the
// screen's starts the next column. After a memo 3585 high the next top is 3585 + 15 = 3600: a
// height of 3600 ends exactly at 7200 and stays, while 3601 goes to top 0 at left 1000, the width
// of the first memo. The first memo of a column is placed even if it is taller than the screen.
TEST_P(ArrangeTable, MemosLandWhereTheRoutineSaysAndTheFileHoldsThem) {
    const ArrangeRow& row = GetParam();
    WriteSettings(FileOf(row.memos));
    ASSERT_TRUE(Start());
    // The file is spoilt after the start, so the comparison at the end can succeed only if the
    // command wrote it, even when no memo moved.
    platform.WriteSettingsBytes("stale");
    // The state while a menu is open. The command has to bring it back to Idle, which the last
    // check relies on.
    program->DragState = DragStage::PopupOpened;
    OnMenuCommand(*program, row.command);

    // Stops the test before the loop would read past a list of places that is too short.
    ASSERT_EQ(row.expected.size(), row.memos.size());
    // Starts from the original memos so that text, size, options and colour must come back
    // unchanged in the file, with the new positions as the sole difference.
    std::vector<M> after = row.memos;
    for (std::size_t i = 0; i < row.memos.size(); ++i) {
        after[i].left = row.expected[i].left;
        after[i].top = row.expected[i].top;
        const M& m = after[i];
        EXPECT_EQ(Window(static_cast<int>(i))->geometry, (TwipRect{m.left, m.top, m.width, m.height}))
            << "memo " << i << " (" << m.text << ")";
    }
    EXPECT_EQ(Settings(), FileOf(after));
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

// Excluded by the 1 in its ninth option. It lies at 500, 600, where none of the arrangements in
// the rows below would put it, so a move cannot go unnoticed.
const M kExcluded{"x", 500, 600, 1000, 1000, "0000000010"};

// The screen is 9600 x 7200 twips: NewMemoOffsetX 213, NewMemoOffsetY 160.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, ArrangeTable,
    ::testing::Values(
        ArrangeRow{"BottomExactlyOnTheScreenBottomStays",
                   {{"a", 0, 0, 1000, 3585}, {"b", 0, 10, 2000, 3600}},
                   M_FILE_NARABI_LN,
                   {{0, 0}, {0, 3600}}},
        ArrangeRow{"OneTwipMoreStartsTheNextColumn",
                   {{"a", 0, 0, 1000, 3585}, {"b", 0, 10, 2000, 3601}},
                   M_FILE_NARABI_LN,
                   {{0, 0}, {1000, 0}}},
        ArrangeRow{"FirstMemoTallerThanTheScreenStillStartsItsColumn",
                   {{"a", 0, 0, 1500, 8000}, {"b", 0, 10, 1000, 500}},
                   M_FILE_NARABI_LN,
                   {{0, 0}, {1500, 0}}},
        ArrangeRow{"WidestMemoOfTheColumnSetsTheNextColumn",
                   {{"a", 0, 0, 2000, 3000}, {"b", 0, 10, 3000, 3000}, {"c", 0, 20, 1000, 3000}},
                   M_FILE_NARABI_LN,
                   {{0, 0}, {0, 3015}, {3000, 0}}},
        ArrangeRow{"RightColumnsAlignRightEdges",
                   {{"a", 0, 0, 2400, 1200}, {"b", 0, 10, 1000, 1000}},
                   M_FILE_NARABI_RN,
                   {{7200, 0}, {8600, 1215}}},
        ArrangeRow{"RightColumnsNextColumnByTheWidest",
                   {{"a", 0, 0, 2400, 4000}, {"b", 0, 10, 1000, 4000}},
                   M_FILE_NARABI_RN,
                   {{7200, 0}, {6200, 0}}},
        ArrangeRow{"CascadeLeftStepsInAndDown",
                   {{"a", 0, 0, 1000, 4000}, {"b", 0, 10, 1000, 4000}, {"c", 0, 20, 1000, 4000}},
                   M_FILE_NARABI_L,
                   {{0, 0}, {213, 160}, {426, 320}}},
        ArrangeRow{"CascadeRightStepsInAndDown",
                   {{"a", 8600, 0, 1000, 4000}, {"b", 0, 10, 2000, 4000}, {"c", 0, 20, 1000, 4000}},
                   M_FILE_NARABI_R,
                   {{8600, 0}, {9600 - 213 - 2000, 160}, {9600 - 426 - 1000, 320}}},
        ArrangeRow{"NegativePositionsFirstSmallerMagnitudeFirst",
                   {{"a", 0, 500}, {"b", -300, 500}, {"c", -15, 500}},
                   M_FILE_NARABI_LN,
                   {{0, 2030}, {0, 1015}, {0, 0}}},
        ArrangeRow{"LeftPositionThenTop",
                   {{"a", 100, 900}, {"b", 100, 50}, {"c", 20, 5000}},
                   M_FILE_NARABI_LN,
                   {{0, 2030}, {0, 1015}, {0, 0}}},
        ArrangeRow{"RightPositionIsTheDistanceToTheRightEdge",
                   {{"a", 8000, 0, 1600}, {"b", 7000, 0, 2000}, {"c", 8500, 0, 1000}},
                   M_FILE_NARABI_RN,
                   {{8000, 0}, {7600, 2030}, {8600, 1015}}},
        ArrangeRow{"WidthsSortAsText",
                   {{"a", 0, 0, 900, 1000}, {"b", 0, 10, 1200, 1000}},
                   M_FILE_NARABI_LW,
                   {{0, 1015}, {0, 0}}},
        ArrangeRow{"ColoursSortAsText",
                   {{"a", 0, 0, 1000, 1000, "0000000000", 8454143},
                    {"b", 0, 10, 1000, 1000, "0000000000", 255},
                    {"c", 0, 20, 1000, 1000, "0000000000", 16777215}},
                   M_FILE_NARABI_RC,
                   {{8600, 2030}, {8600, 1015}, {8600, 0}}},
        ArrangeRow{"TextIgnoresLetterCase",
                   {{"b", 0, 0}, {"B", 0, 10}, {"a", 0, 20}, {"A", 0, 30}},
                   M_FILE_NARABI_LD,
                   {{0, 2030}, {0, 3045}, {0, 0}, {0, 1015}}},
        ArrangeRow{"TextEqualInItsFirstTwentyCharactersGoesBySlot",
                   {{"あいうえおかきくけこさしすせそたちつてとZ", 0, 0},
                    {"あいうえおかきくけこさしすせそたちつてとA", 0, 10},
                    {"あいうえおかきくけこさしすせそたちつてと", 0, 20}},
                   M_FILE_NARABI_RD,
                   {{8600, 0}, {8600, 1015}, {8600, 2030}}},
        ArrangeRow{
            "ExcludedMemosKeepTheirPlace",
            {{"a", 3000, 3000}, kExcluded, {"b", 3000, 3010}, {"c", 3000, 3020, 1000, 1000, "0000000020"}},
            M_FILE_NARABI_LN,
            {{0, 0}, {500, 600}, {0, 1015}, {3000, 3020}}},
        ArrangeRow{"EveryMemoExcludedNothingMovesTheFileIsWritten",
                   {kExcluded, kExcluded},
                   M_FILE_NARABI_RN,
                   {{500, 600}, {500, 600}}}),
    [](const auto& row) { return std::string(row.param.name); });

// With the one memo taken off there is nothing to place, yet both the ordering command and the
// width command must replace the stale text with an empty file. A shortcut that returned early for
// an empty set would fail here.
TEST_F(ProgramFixture, NothingInUseStillRewritesTheFile) {
    WriteSettings(Record("a"));
    ASSERT_TRUE(Start());
    program->CurrentMemo = 0;
    OnMenuCommand(*program, M_FILE_HAGASU);
    platform.WriteSettingsBytes("stale");
    OnMenuCommand(*program, M_FILE_NARABI_LW);
    EXPECT_EQ(Settings(), "");
    platform.WriteSettingsBytes("stale");
    OnMenuCommand(*program, M_FILE_NARABI_W);
    EXPECT_EQ(Settings(), "");
}

TEST_F(ProgramFixture, FreeSlotsAreSkipped) {
    WriteSettings(FileOf({{"a", 0, 0}, {"b", 0, 10}, {"c", 0, 20}}));
    ASSERT_TRUE(Start());
    // Slots are not closed up: after slot 1 is removed, memo c is still slot 2. It follows memo a
    // directly at 1000 + 15 = 1015, so the free slot leaves no gap in the column.
    program->CurrentMemo = 1;
    OnMenuCommand(*program, M_FILE_HAGASU);
    OnMenuCommand(*program, M_FILE_NARABI_R);
    EXPECT_EQ(Window(0)->geometry, (TwipRect{8600, 0, 1000, 1000}));
    EXPECT_EQ(Window(2)->geometry, (TwipRect{8600, 1015, 1000, 1000}));
}

// --- the key texts

struct KeyRow {
    const char* name;
    M memo;
    std::string_view side;
    std::string_view order;
    // The sort value followed by the slot in three digits. A position is written as a sign digit,
    // 1 for negative and 2 otherwise, and the magnitude padded to five digits. Left 1234 and top
    // 56 in slot 7 give 2 01234, 2 00056 and 007, joined without blanks.
    std::string key;
};

void PrintTo(const KeyRow& row, std::ostream* os) {
    *os << row.name;
}

class KeyTable : public ProgramFixture, public ::testing::WithParamInterface<KeyRow> {};

// The memo sits in slot 7, behind seven others that are excluded.
TEST_P(KeyTable, KeyTextOfOneMemo) {
    const KeyRow& row = GetParam();
    // The excluded memos produce no keys but still occupy slots 0 to 6. The ending 007 therefore
    // proves that the key carries the slot and not the index in the list, which would be 0.
    std::vector<M> memos(7, kExcluded);
    memos.push_back(row.memo);
    WriteSettings(FileOf(memos));
    ASSERT_TRUE(Start());
    const ArrangeList list = BuildArrangeList(*program, row.side, row.order);
    EXPECT_EQ(list.slotWidth, 3u);
    EXPECT_EQ(list.items, std::vector<std::string>{row.key});
}

// On the right side the position is the screen's right edge minus the memo's: 9600 - (6000 + 3000)
// = 600 gives 200600, and 9600 - (9000 + 3000) = -2400 gives 102400. Padding sets a minimum and
// cuts nothing, so -123456 becomes 1123456. Widths and colours are not padded at all, which is why
// they sort as text. An unknown order falls back to the position and an unknown side to the left.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(KeyRow{"TextShort", {"メモ"}, "R", "D", "メモ007"},
                      KeyRow{"TextFirstTwentyCharacters",
                             {"一二三四五六七八九十abcdefghijKLMN"},
                             "L",
                             "D",
                             "一二三四五六七八九十abcdefghij007"},
                      KeyRow{"Colour", {"a", 0, 0, 10, 10, "0000000000", 8454143}, "L", "C", "8454143007"},
                      KeyRow{"Width", {"a", 0, 0, 900, 10}, "R", "W", "900007"},
                      KeyRow{"LeftPosition", {"a", 1234, 56}, "L", "P", "201234200056007"},
                      KeyRow{"LeftNegative", {"a", -300, -15}, "L", "P", "100300100015007"},
                      KeyRow{"LeftSixDigits", {"a", -123456, 0}, "L", "P", "1123456200000007"},
                      KeyRow{"RightDistance", {"a", 6000, 10, 3000, 10}, "R", "P", "200600200010007"},
                      KeyRow{"RightBeyondTheEdge", {"a", 9000, 10, 3000, 10}, "R", "P", "102400200010007"},
                      KeyRow{"OtherOrderGoesBySide", {"a", 1234, 56}, "L", "X", "201234200056007"},
                      KeyRow{"OtherSideIsTheLeftSide", {"a", 1234, 56}, "?", "P", "201234200056007"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ProgramFixture, PositionKeysAreRelativeToThePrimaryScreen) {
    platform.primaryLeft = 9600;
    platform.primaryTop = -300;
    WriteSettings(FileOf({{"a", 10000, 0, 1000, 10}}));
    ASSERT_TRUE(Start());
    // From the left the distance is 10000 - 9600 = 400 and from the top 0 - (-300) = 300. From the
    // right it is (9600 + 9600) - (10000 + 1000) = 8200.
    EXPECT_EQ(BuildArrangeList(*program, "L", "P").items, std::vector<std::string>{"200400200300000"});
    EXPECT_EQ(BuildArrangeList(*program, "R", "P").items, std::vector<std::string>{"208200200300000"});
}

// --- the list order

struct OrderRow {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const OrderRow& row, std::ostream* os) {
    *os << row.name;
}

class ListOrderTable : public ::testing::TestWithParam<OrderRow> {};

// Both directions are checked, so a pair that compares as equal fails as well as one in the wrong
// order.
TEST_P(ListOrderTable, FirstComesBeforeSecond) {
    const OrderRow& row = GetParam();
    EXPECT_TRUE(ListOrderLess(row.before, row.after));
    EXPECT_FALSE(ListOrderLess(row.after, row.before));
}

// The rows climb through the CP932 codes after case folding. The underscore, 0x5F, lies between B,
// 0x42, and b, 0x62, so "_x" comes first only if letters fold to lower case. Half-width ｱ is the
// single byte 0xB1 and 。 is 0x8142, so codes are compared as whole numbers and not by their first
// byte. Characters without a CP932 code follow, by code point.
INSTANTIATE_TEST_SUITE_P(
    Order, ListOrderTable,
    ::testing::Values(
        OrderRow{"NeverNumerically", "1200000", "900001"}, OrderRow{"NegativeBeforeZero", "100300", "200000"},
        OrderRow{"SmallerMagnitudeFirst", "100015", "100300"}, OrderRow{"PrefixFirst", "abc", "abcd"},
        OrderRow{"CaseIgnored", "abc", "ABD"}, OrderRow{"CaseIgnoredOtherWay", "ABC", "abd"},
        OrderRow{"LettersFoldToLowerCase", "_x", "Bx"}, OrderRow{"DigitsBeforeLetters", "9", "a"},
        OrderRow{"AsciiBeforeHalfWidthKatakana", "z", "ｱ"},
        OrderRow{"HalfWidthKatakanaBeforeSymbols", "ｱ", "。"},
        OrderRow{"FullWidthDigitsBeforeFullWidthLetters", "９", "Ａ"},
        OrderRow{"FullWidthCaseIgnored", "ａｂ", "ＡＣ"},
        OrderRow{"FullWidthLettersBeforeHiragana", "ｚ", "あ"},
        OrderRow{"HiraganaInSyllabaryOrder", "あか", "いか"}, OrderRow{"HiraganaBeforeKatakana", "ん", "ア"},
        OrderRow{"KatakanaBeforeGreek", "ヶ", "α"}, OrderRow{"GreekCaseIgnored", "αβ", "ΑΓ"},
        OrderRow{"GreekBeforeCyrillic", "ω", "а"}, OrderRow{"CyrillicCaseIgnored", "аб", "АВ"},
        OrderRow{"CyrillicBeforeKanji", "я", "亜"}, OrderRow{"FirstLevelKanjiByReading", "安", "一"},
        OrderRow{"FirstLevelBeforeSecondLevel", "腕", "弌"},
        OrderRow{"CharactersBeyondTheCodePageLast", "熙", "한"},
        OrderRow{"BeyondTheCodePageByCodePoint", "한", "😀"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ListOrder, TextsEqualButForCaseCompareEqual) {
    // Folding covers full-width Latin, Greek and Cyrillic letters as well as ASCII. Hiragana and
    // katakana of the same sound stay different.
    EXPECT_EQ(ListOrderKey("Memo ＡＢ ΑΒ АБ"), ListOrderKey("mEMO ａｂ αβ аб"));
    EXPECT_NE(ListOrderKey("あ"), ListOrderKey("ア"));
}

// --- 1,200 memos: slots past 999

TEST_F(ProgramFixture, TwelveHundredMemosAllTakePartWithFourDigitSlots) {
    // Slot s lies d(s) twips from the right edge, d a permutation of 0, 10, ..., 11990; the memos
    // are 1000 x 1000, so a column holds seven (0, 1015, ..., 6090) and rank r goes to column r / 7.
    constexpr int kCount = 1200;
    // 7919 leaves 719 when divided by 1200 and shares no factor with 1200, so each remainder turns
    // up once and no two memos tie. Slot 1 gets 719 * 10 = 7190, which is rank 719. The greatest
    // distance, 11990, still fits the five padded digits, so text order and numeric order agree.
    const auto distance = [](int s) { return (s * 7919) % kCount * 10; };
    std::string file;
    for (int s = 0; s < kCount; ++s) file += RecordOf({"m", 9600 - 1000 - distance(s), 100, 1000, 1000});
    WriteSettings(file);
    ASSERT_TRUE(Start());

    const ArrangeList list = BuildArrangeList(*program, "R", "P");
    // The width is common to the whole list and set by the highest slot, 1199, so slot 0 is
    // written as 0000 too.
    EXPECT_EQ(list.slotWidth, 4u);
    ASSERT_EQ(list.items.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(list.items.front(), "200000200100" + std::string("0000"));

    OnMenuCommand(*program, M_FILE_NARABI_RN);
    for (int s = 0; s < kCount; ++s) {
        const int rank = distance(s) / 10;
        // Columns go on to the left past the screen's edge without wrapping. Rank 1199 is in
        // column 171, row 2, so its left is 9600 - 171000 - 1000 = -162400 and its top 2030.
        const TwipRect expected{9600 - 1000 * (rank / 7) - 1000, 1015 * (rank % 7), 1000, 1000};
        ASSERT_EQ(Window(s)->geometry, expected) << "slot " << s << ", rank " << rank;
        // The stored memo must follow its window, since later arrangements and the settings file
        // work from the memo.
        ASSERT_EQ(MemoAt(s).left, expected.left) << "slot " << s;
    }
}

// Three digits are the minimum, also for -1, which is below the first slot. The field grows as
// soon as the number does: 999 fits in three, 1000 needs four.
TEST(SlotField, WideEnoughForTheHighestSlot) {
    EXPECT_EQ(SlotFieldWidth(-1), 3u);
    EXPECT_EQ(SlotFieldWidth(999), 3u);
    EXPECT_EQ(SlotFieldWidth(1000), 4u);
    EXPECT_EQ(SlotFieldWidth(12345), 5u);
}

// --- the primary screen

TEST_F(ProgramFixture, ArrangementsUseThePrimaryScreensOrigin) {
    // The primary screen (listed first) is the right one of two; the left one is taller.
    platform.screens = {{0, 0, 9600, 7200}, {-9600, -1000, 9600, 9000}};
    // Both memos start on the left screen. An arrangement that used the bounds of both screens
    // together would begin at -9600, -1000 instead of 0, 0.
    WriteSettings(FileOf({{"a", -5000, 0}, {"b", -5000, 10}}));
    ASSERT_TRUE(Start("/left"));
    EXPECT_EQ(Window(0)->geometry, (TwipRect{0, 0, 1000, 1000}));

    FakePlatform shifted;
    shifted.screens = {{9600, 600, 9600, 7200}, {0, 0, 9600, 7200}};
    Program p(shifted);
    shifted.WriteSettingsBytes(FileOf({{"a", 0, 0, 1000, 4000}, {"b", 0, 10, 1000, 4000}}));
    ASSERT_TRUE(StartUp(p, "/right"));
    // Tops relative to the screen are -600 and -590: the smaller magnitude, memo b, comes first.
    EXPECT_EQ(shifted.WindowOf(1)->geometry, (TwipRect{18200, 600, 1000, 4000}));
    // Below memo b there is no room, as 4000 + 15 + 4000 = 8015 exceeds 7200, so memo a opens a
    // stepped column: 18200 - 213 = 17987 and 600 + 160 = 760.
    EXPECT_EQ(shifted.WindowOf(0)->geometry, (TwipRect{17987, 760, 1000, 4000}));
}

// Panels at the bottom and at the left leave 9000 x 6600 twips at 600, 0; a top panel 300 high and one
// at the right 450 wide leave 9150 x 6900 at 0, 300. Three memos 3000 high: two fit in a column of
// 6600 (0 and 3015; the third would end at 9030), so the third starts the next one.
TEST_F(ProgramFixture, ArrangementsStayInTheAreaPanelsLeaveFree) {
    struct Row {
        const char* name;
        TwipRect area;
        const char* commandLine;
        std::vector<TwipRect> expected;  // memos a, b, c
        // Read after the arrangement from the front of the list, which comes back sorted. In the
        // first row that is memo c at 8387 although it is slot 2; counted from the area's edge it
        // would be 8387 - 600 = 7787.
        const char* firstLeftKey;        // counted from the screen's left edge, not the area's
    } rows[] = {
        {"BottomAndLeftPanelsRight",
         {600, 0, 9000, 6600},
         "/right",
         {{8600, 0, 1000, 3000}, {8600, 3015, 1000, 3000}, {8387, 160, 1000, 3000}},
         "208387"},
        {"BottomAndLeftPanelsLeft",
         {600, 0, 9000, 6600},
         "/left",
         {{600, 0, 1000, 3000}, {600, 3015, 1000, 3000}, {813, 160, 1000, 3000}},
         "200600"},
        {"TopAndRightPanels",
         {0, 300, 9150, 6900},
         "/right",
         {{8150, 300, 1000, 3000}, {8150, 3315, 1000, 3000}, {7937, 460, 1000, 3000}},
         "207937"},
    };
    // The free area is used while starting up, so it has to be set before StartUp, and each row
    // gets its own platform and program.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakePlatform panels;
        panels.availableRect = r.area;
        Program p(panels);
        panels.WriteSettingsBytes(
            FileOf({{"a", 100, 0, 1000, 3000}, {"b", 100, 10, 1000, 3000}, {"c", 100, 20, 1000, 3000}}));
        ASSERT_TRUE(StartUp(p, r.commandLine));
        for (int i = 0; i < 3; ++i) {
            const TwipRect g = panels.WindowOf(i)->geometry;
            EXPECT_EQ(g, r.expected[static_cast<std::size_t>(i)]) << i;
            // Checks the bottom edge apart from the listed places, so a mistake in the table
            // cannot hide a memo under a panel.
            EXPECT_LE(g.top + g.height, r.area.top + r.area.height) << i;
        }
        // The keys still count from the whole screen's edges.
        EXPECT_EQ(BuildArrangeList(p, "L", "P").items.front().substr(0, 6), r.firstLeftKey);
    }
}

// --- width unification and exclusion

TEST_F(ProgramFixture, UnifiedWidthComesFromTheCurrentMemoEvenWhenExcluded) {
    WriteSettings(FileOf({{"a", 100, 200, 1500, 800},
                          {"b", 300, 400, 2500, 900, "0000000010"},
                          {"c", 500, 600, 3500, 1000},
                          {"d", 700, 800, 4500, 1100, "0000000020"}}));
    ASSERT_TRUE(Start());
    // Memo b is excluded, yet its width of 2500 is the one handed out. Exclusion protects a memo
    // from being changed: d keeps 4500 because a 2 in the ninth option excludes it just as a 1
    // does. Positions and heights stay as they were.
    program->CurrentMemo = 1;
    program->DragState = DragStage::PopupOpened;
    OnMenuCommand(*program, M_FILE_NARABI_W);
    EXPECT_EQ(Window(0)->geometry, (TwipRect{100, 200, 2500, 800}));
    // The content has to be laid out again for the new width, with 45 twips free on each side:
    // 2500 - 90 = 2410 and 800 - 90 = 710.
    EXPECT_EQ(Window(0)->contentRect, (TwipRect{45, 45, 2410, 710}));
    EXPECT_EQ(Window(1)->geometry, (TwipRect{300, 400, 2500, 900}));
    EXPECT_EQ(Window(2)->geometry, (TwipRect{500, 600, 2500, 1000}));
    EXPECT_EQ(Window(3)->geometry, (TwipRect{700, 800, 4500, 1100}));
    EXPECT_EQ(Settings(), FileOf({{"a", 100, 200, 2500, 800},
                                  {"b", 300, 400, 2500, 900, "0000000010"},
                                  {"c", 500, 600, 2500, 1000},
                                  {"d", 700, 800, 4500, 1100, "0000000020"}}));
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

struct ToggleRow {
    const char* name;
    std::string before;
    std::string after;
    bool checked;
};

void PrintTo(const ToggleRow& row, std::ostream* os) {
    *os << row.name;
}

class ExclusionToggle : public ProgramFixture, public ::testing::WithParamInterface<ToggleRow> {};

TEST_P(ExclusionToggle, OneBecomesZeroAnythingElseOne) {
    const ToggleRow& row = GetParam();
    WriteSettings(FileOf({{"a"}, {"b", 1000, 3000, 1000, 1000, row.before}}));
    ASSERT_TRUE(Start());
    program->CurrentMemo = 1;
    // The check mark is first set to the opposite of the expected state, so it cannot be right
    // merely because nobody touched it.
    program->Menus.SetChecked(M_FILE_NARABI_TGF, !row.checked);
    const int repaints = Window(1)->repaints;
    program->DragState = DragStage::PopupOpened;
    OnMenuCommand(*program, M_FILE_NARABI_TGF);
    // The ninth option is normalised rather than counted up: 1 becomes 0, and 0, 2 or a letter
    // becomes 1. The other nine characters stay.
    EXPECT_EQ(MemoAt(1).label1.tag, row.after);
    EXPECT_EQ(platform.MenuOf(M_FILE_NARABI_TGF).checked, row.checked);
    EXPECT_GT(Window(1)->repaints, repaints);
    EXPECT_EQ(Settings(), FileOf({{"a"}, {"b", 1000, 3000, 1000, 1000, row.after}}));
    EXPECT_EQ(program->DragState, DragStage::Idle);
}

INSTANTIATE_TEST_SUITE_P(Toggles, ExclusionToggle,
                         ::testing::Values(ToggleRow{"ZeroBecomesOne", "0000000000", "0000000010", true},
                                           ToggleRow{"OneBecomesZero", "0000000010", "0000000000", false},
                                           ToggleRow{"OtherBecomesOne", "0000000020", "0000000010", true},
                                           ToggleRow{"LetterBecomesOne", "00000000a0", "0000000010", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// From 2 it takes two toggles to rejoin: the first gives 1, which still excludes, and the second
// gives 0. Memo a already lies at 0, 0 from the first arrangement, so b then lands below it at
// 1015.
TEST_F(ProgramFixture, ToggledMemoLeavesAndRejoinsTheArrangement) {
    WriteSettings(FileOf({{"a", 3000, 3000}, {"b", 3000, 3010, 1000, 1000, "0000000020"}}));
    ASSERT_TRUE(Start());
    program->CurrentMemo = 1;
    OnMenuCommand(*program, M_FILE_NARABI_LN);
    EXPECT_EQ(Window(1)->geometry.left, 3000) << "character 9 = 2 is excluded";
    OnMenuCommand(*program, M_FILE_NARABI_TGF);
    OnMenuCommand(*program, M_FILE_NARABI_TGF);
    OnMenuCommand(*program, M_FILE_NARABI_LN);
    EXPECT_EQ(Window(1)->geometry, (TwipRect{0, 1015, 1000, 1000}));
}

}  // namespace
}  // namespace kamiba
