// A simulated week of ticks on the fake clock with 100 memos in macro, clock and calendar modes:
// memory stays flat, the file is never rewritten by a tick, the date change is seen once a day and
// once more when the clock goes back a day. Extend it as the macro, clock and calendar features land
// (deadlines once each, calendars rebuilt once a day).
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include "common/format_value.h"
#include "fake/program_fixture.h"

namespace kamiba {
namespace {

using namespace std::chrono;

DateTime At(sys_seconds t) {
    const sys_days day = floor<days>(t);
    const hh_mm_ss<seconds> time(t - day);
    DateTime d;
    d.date = year_month_day(day);
    d.hour = static_cast<int>(time.hours().count());
    d.minute = static_cast<int>(time.minutes().count());
    d.second = static_cast<int>(time.seconds().count());
    return d;
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

class WeekOfTicks : public ProgramFixture {};

TEST_F(WeekOfTicks, AWeekOfTicksKeepsMemoryFlatAndTheFileAlone) {
    // Macro memos, clocks and text and picture calendars, all modes the tick serves.
    const char* const options[] = {"0010000000", "0200000000", "0300000000", "0100000000", "0400000000",
                                   "0500000000", "0600000000", "0700000000", "0800000000", "0210000000"};
    std::string file;
    for (int i = 0; i < 100; ++i) {
        file += Record(i % 10 == 0 ? "締め切り $(yyyy/mm/dd hh:mm:ss)$" : "メモ " + std::to_string(i),
                       (i % 10) * 900, (i / 10) * 700, 900, 700, options[i % 10]);
    }
    WriteSettings(file);
    const sys_seconds start = sys_days(year{2026} / December / 14) + hours(8);
    platform.now = At(start);
    ASSERT_TRUE(Start());
    const std::string before = Settings();
    const std::size_t windows = platform.Windows().size();

    std::size_t dateChanges = 0;
    std::string lastDate = program->LastTickDate;
    std::size_t heapAfterFirstDay = 0;
    constexpr auto kTick = milliseconds(2500);
    const auto week = days(7);
    for (auto t = milliseconds(0); t < week; t += kTick) {
        platform.now = At(start + duration_cast<seconds>(t));
        OnTick(*program);
        if (program->LastTickDate != lastDate) {
            ++dateChanges;
            lastDate = program->LastTickDate;
        }
        if (heapAfterFirstDay == 0 && t >= days(1)) heapAfterFirstDay = HeapInUse();
    }
    const std::size_t heapAtTheEnd = HeapInUse();
    // The first tick finds the start-up's date, or a new one; then one change each midnight.
    EXPECT_GE(dateChanges, 7u);
    EXPECT_LE(dateChanges, 8u);
    EXPECT_EQ(program->LastTickDate, FormatValue(platform.now, "yyyymmdd"));
    EXPECT_LT(heapAtTheEnd, heapAfterFirstDay + 256 * 1024) << "memory grew over six days of ticks";

    // A date change backwards is one more.
    platform.now = At(start + days(5));
    OnTick(*program);
    EXPECT_EQ(program->LastTickDate, FormatValue(platform.now, "yyyymmdd"));

    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(platform.Windows().size(), windows);
    EXPECT_EQ(program->Memos.size(), 100u);
    EXPECT_FALSE(platform.Editor().IsVisible());
}

}  // namespace
}  // namespace kamiba
