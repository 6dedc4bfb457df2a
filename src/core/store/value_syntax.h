#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp932.h"

// How one value of the settings file is spelt: a text between double quotes, an integer, a number in
// its shortest decimal form; and the reader that cuts a file's text into its values. Only the record
// code of the store uses these; they are inline, since every value of every record goes through them
// on each save and load.
namespace kamiba {

inline void AppendInt(std::string& out, std::int64_t value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Appends a string field between quotes, in CP932 when cp932 is set (false when some character has no
// CP932 form), else as it stands. The file cannot hold a double quote inside a string, and a stray one
// (a Linux path may contain it) would shift every later value; it becomes an apostrophe, as memo text
// from outside does.
inline bool AppendQuoted(std::string& out, std::string_view s, bool cp932) {
    out += '"';
    for (;;) {
        const std::size_t q = s.find('"');
        const std::string_view part = s.substr(0, q);
        if (cp932) {
            if (!AppendCp932(part, out)) return false;
        } else {
            out.append(part);
        }
        if (q == std::string_view::npos) break;
        out += '\'';
        s.remove_prefix(q + 1);
    }
    out += '"';
    return true;
}

inline void AppendNumber(std::string& out, double value) {
    // Negative zero and values that are no number at all are written as 0, which reads back.
    if (!std::isfinite(value) || value == 0) {
        out += '0';
        return;
    }
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        AppendInt(out, static_cast<std::int64_t>(value));
        return;
    }
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) {
        out += '0';
        return;
    }
    out.append(buf, res.ptr);
}

// A number in its shortest decimal form: "1440", "-1", "0", "10.5".
inline std::string FormatNumber(double value) {
    std::string out;
    AppendNumber(out, value);
    return out;
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Values as the old program's comma-separated input read them: leading spaces skipped; a quoted
// value runs to the next quote (commas and line breaks inside belong to it), anything after the
// closing quote up to the separator is ignored; other values run to the next comma or line end.
// A line end (CR LF, CR or LF) separates values exactly like a comma, so a blank line is one empty
// value.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    std::size_t Position() const { return pos_; }

    // The next value; false at a read error (the end of the data, or a quote that never closes).
    bool Next(std::string_view& value) {
        const std::size_t n = text_.size();
        while (pos_ < n && text_[pos_] == ' ') ++pos_;
        if (pos_ >= n) return false;
        if (text_[pos_] == '"') {
            const std::size_t close = text_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return false;
            value = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            while (pos_ < n && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
        } else {
            std::size_t end = pos_;
            while (end < n && text_[end] != ',' && text_[end] != '\r' && text_[end] != '\n') ++end;
            value = text_.substr(pos_, end - pos_);
            pos_ = end;
        }
        SkipSeparator();
        return true;
    }

private:
    void SkipSeparator() {
        const std::size_t n = text_.size();
        if (pos_ >= n) return;
        if (text_[pos_] == ',' || text_[pos_] == '\n') {
            ++pos_;
        } else if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < n && text_[pos_] == '\n') ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

inline std::optional<double> ParseNumber(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    double d = 0;
    auto res = std::from_chars(v.data(), v.data() + v.size(), d);
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

inline std::optional<std::int32_t> ParseInt32(std::string_view v) {
    // Plain integers, as the program writes them, without the general number reader.
    if (!v.empty() && v.size() <= 10) {
        std::size_t i = v[0] == '-' ? 1 : 0;
        if (i < v.size()) {
            std::int64_t x = 0;
            for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) x = x * 10 + (v[i] - '0');
            if (v[0] == '-') x = -x;
            if (i == v.size() && x >= std::numeric_limits<std::int32_t>::min() &&
                x <= std::numeric_limits<std::int32_t>::max()) {
                return static_cast<std::int32_t>(x);
            }
        }
    }
    auto d = ParseNumber(v);
    if (!d) return std::nullopt;
    const double r = std::round(*d);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(r);
}

}  // namespace kamiba
