// A simulated week of ticks on the fake clock with 100 memos in macro, clock and calendar modes:
// memory stays flat, every deadline peels its memo off once (and only those saves happen), the
// picture calendars are redrawn once a day and once more when the clock goes back a day.
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/format_value.h"
#include "fake/program_fixture.h"
#include "model/memo_set.h"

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
    // Memos 0, 10, ..., 60 have a deadline at 09:00 on each day of the week.
    std::string file;
    for (int i = 0; i < 100; ++i) {
        std::string text = "メモ " + std::to_string(i) + " $(日時,yyyy/mm/dd hh:mm:ss)$";
        if (i % 10 == 0 && i < 70) text = "$(期限,2026/12/" + std::to_string(14 + i / 10) + " 09:00)$";
        file += Record(text, (i % 10) * 900, (i / 10) * 700, 900, 700, options[i % 10]);
    }
    WriteSettings(file);
    const sys_seconds start = sys_days(year{2026} / December / 14) + hours(8);
    platform.now = At(start);
    ASSERT_TRUE(Start());
    const std::size_t writesAtStart = program->Settings.WriteCount();
    auto clears = [&] {
        int n = 0;
        for (const FakeMemoWindow* w : platform.Windows()) n += w->canvasClears;
        return n;
    };
    const int clearsAtStart = clears();
    std::vector<int> goneAtDay;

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
        const int inUse = CountMemos(*program);
        if (inUse + static_cast<int>(goneAtDay.size()) < 100) {
            // A deadline met: at the first tick past 09:00 of its day.
            goneAtDay.push_back(platform.now.hour * 3600 + platform.now.minute * 60 + platform.now.second);
            EXPECT_EQ(inUse + static_cast<int>(goneAtDay.size()), 100) << "one deadline at a time";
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

    // Each deadline once, each saving the file once; nothing else a tick does saves.
    ASSERT_EQ(goneAtDay.size(), 7u);
    for (int secondOfDay : goneAtDay) {
        EXPECT_GT(secondOfDay, 9 * 3600);
        EXPECT_LE(secondOfDay, 9 * 3600 + 3);
    }
    EXPECT_EQ(program->Settings.WriteCount() - writesAtStart, 7u);
    EXPECT_EQ(CountMemos(*program), 93);
    // The picture calendars (modes 4, 6 and 8: 30 memos) are redrawn at each date change only.
    EXPECT_EQ(clears() - clearsAtStart, 30 * static_cast<int>(dateChanges + 1));
}

}  // namespace
}  // namespace kamiba
