#pragma once

#include <chrono>
#include <string>

namespace kamiba {

struct EraYear {
    std::string name;  // 明治, 大正, 昭和, 平成 or 令和; "" before 明治
    int year = 0;      // year within the era, 1 in its first year; the Western year before 明治
};

// The Japanese era of a date: 大正 from 1912-07-30, 昭和 from 1926-12-25, 平成 from 1989-01-08,
// 令和 from 2019-05-01, 明治 before 大正 from 1868-10-23.
EraYear JapaneseEra(std::chrono::year_month_day date);

}  // namespace kamiba
