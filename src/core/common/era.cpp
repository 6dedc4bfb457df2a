#include "common/era.h"

namespace kamiba {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

struct EraStart {
    const char* name;
    year_month_day first_day;
};

// Newest first. 明治 is counted from the day of its proclamation in the Gregorian calendar; its first
// year is 1868 either way.
const EraStart kEras[] = {
    {"令和", year_month_day{year{2019}, month{5}, day{1}}},
    {"平成", year_month_day{year{1989}, month{1}, day{8}}},
    {"昭和", year_month_day{year{1926}, month{12}, day{25}}},
    {"大正", year_month_day{year{1912}, month{7}, day{30}}},
    {"明治", year_month_day{year{1868}, month{10}, day{23}}},
};

}  // namespace

EraYear JapaneseEra(std::chrono::year_month_day date) {
    // year_month_day compares field by field, so even a date that is not ok() falls into an era.
    for (const EraStart& era : kEras) {
        if (date >= era.first_day) {
            return {era.name, static_cast<int>(date.year()) - static_cast<int>(era.first_day.year()) + 1};
        }
    }
    return {"", static_cast<int>(date.year())};
}

}  // namespace kamiba
