// ReadDate and ReadTime on any text: no crash, only valid dates and times.
#include "common/read_date.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kamiba;
    const std::string_view text = fuzz::Text(data, size);
    if (const auto date = ReadDate(text)) fuzz::Check(date->ok(), "a date read is a valid date");
    if (const auto time = ReadTime(text)) {
        fuzz::Check(time->hour >= 0 && time->hour < 24 && time->minute >= 0 && time->minute < 60,
                    "a time read is a valid time");
    }
    if (const auto both = ReadDateTime(text)) fuzz::Check(both->date.ok(), "a date and time read is valid");
    return 0;
}
