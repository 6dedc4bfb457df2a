#include "common/read_date.h"

namespace kamiba {

namespace {

using std::chrono::year_month_day;

// A cursor over the text; every reader leaves it unchanged when it fails.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }

    void SkipSpaces() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A number of min_digits to max_digits ASCII digits.
    std::optional<int> Number(std::size_t min_digits, std::size_t max_digits) {
        std::size_t n = 0;
        int value = 0;
        while (n < max_digits && pos_ + n < text_.size() && text_[pos_ + n] >= '0' &&
               text_[pos_ + n] <= '9') {
            value = value * 10 + (text_[pos_ + n] - '0');
            ++n;
        }
        if (n < min_digits) return std::nullopt;
        // A longer run of digits is not a field of this form at all.
        if (pos_ + n < text_.size() && text_[pos_ + n] >= '0' && text_[pos_ + n] <= '9') return std::nullopt;
        pos_ += n;
        return value;
    }

    std::size_t Position() const { return pos_; }
    void Reset(std::size_t pos) { pos_ = pos; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// "yyyy/m/d", month and day with one or two digits; only days that exist.
std::optional<year_month_day> ScanDate(Scanner& s) {
    const std::size_t start = s.Position();
    const auto y = s.Number(4, 4);
    if (y && s.Take('/')) {
        const auto m = s.Number(1, 2);
        if (m && s.Take('/')) {
            const auto d = s.Number(1, 2);
            if (d && *y >= 1) {
                const year_month_day date{std::chrono::year{*y},
                                          std::chrono::month{static_cast<unsigned>(*m)},
                                          std::chrono::day{static_cast<unsigned>(*d)}};
                if (date.ok()) return date;
            }
        }
    }
    s.Reset(start);
    return std::nullopt;
}

// "h:mm" or "hh:mm:ss"; minutes and seconds may also be written with one digit.
std::optional<TimeOfDay> ScanTime(Scanner& s) {
    const std::size_t start = s.Position();
    const auto h = s.Number(1, 2);
    if (h && s.Take(':')) {
        const auto m = s.Number(1, 2);
        if (m) {
            TimeOfDay t{*h, *m, 0};
            bool ok = true;
            if (s.Take(':')) {
                const auto sec = s.Number(1, 2);
                ok = sec.has_value();
                if (sec) t.second = *sec;
            }
            if (ok && t.hour <= 23 && t.minute <= 59 && t.second <= 59) return t;
        }
    }
    s.Reset(start);
    return std::nullopt;
}

struct Reading {
    std::optional<year_month_day> date;
    std::optional<TimeOfDay> time;
};

// The whole text, spaces around it aside, must be a date, a date and a time, or a time alone.
Reading Read(std::string_view text) {
    Scanner s(text);
    s.SkipSpaces();
    Reading r;
    r.date = ScanDate(s);
    if (r.date) {
        const std::size_t after_date = s.Position();
        s.SkipSpaces();
        if (s.Position() != after_date && !s.AtEnd()) r.time = ScanTime(s);
    } else {
        r.time = ScanTime(s);
    }
    s.SkipSpaces();
    if (!s.AtEnd()) return {};
    return r;
}

}  // namespace

std::optional<year_month_day> ReadDate(std::string_view text) {
    return Read(text).date;
}

std::optional<TimeOfDay> ReadTime(std::string_view text) {
    const Reading r = Read(text);
    if (r.time) return r.time;
    if (r.date) return TimeOfDay{};
    return std::nullopt;
}

std::optional<DateTime> ReadDateTime(std::string_view text) {
    const Reading r = Read(text);
    if (!r.date) return std::nullopt;
    const TimeOfDay t = r.time.value_or(TimeOfDay{});
    return DateTime{*r.date, t.hour, t.minute, t.second};
}

}  // namespace kamiba
