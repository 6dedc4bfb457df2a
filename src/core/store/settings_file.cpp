#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "common/cp932.h"
#include "common/text.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kFieldCount = 15;
// The old platform refused font sizes above this; such a value leaves the default.
constexpr double kMaxFontSize = 2048;

void AppendInt(std::string& out, std::int64_t value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// The file cannot hold a double quote inside a string, and a stray one (a Linux path may contain it)
// would shift every later value; it becomes an apostrophe, as memo text from outside does.
void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    std::size_t start = 0;
    for (std::size_t q = s.find('"'); q != std::string_view::npos; q = s.find('"', start)) {
        out.append(s.substr(start, q - start));
        out += '\'';
        start = q + 1;
    }
    out.append(s.substr(start));
    out += '"';
}

bool IsBlank(char c) {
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
            std::size_t end = text_.find_first_of(",\r\n", pos_);
            if (end == std::string_view::npos) end = n;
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

std::optional<double> ParseNumber(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    double d = 0;
    auto res = std::from_chars(v.data(), v.data() + v.size(), d);
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<std::int32_t> ParseInt32(std::string_view v) {
    auto d = ParseNumber(v);
    if (!d) return std::nullopt;
    const double r = std::round(*d);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(r);
}

// Each Apply leaves the property at its default when the value does not fit it.
void ApplyPosition(std::string_view v, std::int32_t& target) {
    if (auto x = ParseInt32(v)) target = *x;
}

void ApplySize(std::string_view v, std::int32_t& target) {
    if (auto x = ParseInt32(v); x && *x >= 0) target = *x;
}

void ApplyColour(std::string_view v, Rgb& target) {
    if (auto x = ParseInt32(v); x && *x >= 0 && *x <= 0xFFFFFF) target = *x;
}

void ApplySwitch(std::string_view v, bool& target) {
    if (auto x = ParseNumber(v)) target = *x != 0;
}

void ApplyFontSize(std::string_view v, double& target) {
    if (auto x = ParseNumber(v); x && *x > 0 && *x <= kMaxFontSize) target = *x;
}

MemoFields MakeMemo(const std::array<std::string_view, kFieldCount>& v, const MemoFields& fresh,
                    std::size_t index) {
    MemoFields m = fresh;
    const std::string options = NormalizeOptions(v[0]);
    m.label1.tag = options;
    m.tag = std::to_string(index);
    ApplyPosition(v[1], m.top);
    ApplyPosition(v[2], m.left);
    ApplySize(v[3], m.width);
    ApplySize(v[4], m.height);
    ApplySize(v[5], m.label1.width);
    ApplySize(v[6], m.label1.height);
    if (OptionIs(options, opt::kMacro, "1")) {
        m.label2.caption = std::string(v[7]);
    } else {
        m.label1.caption = std::string(v[7]);
    }
    if (OptionIs(options, opt::kAlignment, "1")) {
        m.label1.alignment = Alignment::Right;
    } else if (OptionIs(options, opt::kAlignment, "2")) {
        m.label1.alignment = Alignment::Center;
    } else {
        m.label1.alignment = Alignment::Left;
    }
    m.label1.font.strike = OptionIs(options, opt::kStrike, "1");
    m.label1.font.under = OptionIs(options, opt::kUnderline, "1");
    m.label1.font.name = std::string(v[8]);
    ApplyFontSize(v[9], m.label1.font.size);
    ApplySwitch(v[10], m.label1.font.bold);
    ApplySwitch(v[11], m.label1.font.italic);
    ApplyColour(v[12], m.backColor);
    ApplyColour(v[13], m.label1.foreColor);
    // A memo running macros stores its own colours, never the inverted ones a blink may show.
    if (OptionIs(options, opt::kMacro, "1")) {
        m.label2.backColor = m.backColor;
        m.label2.foreColor = m.label1.foreColor;
    }
    m.image1.tag = std::string(v[14]);
    return m;
}

enum class ReadStatus { Ok, Missing, Failed };

ReadStatus ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return ReadStatus::Failed;
        }
        out.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string FormatNumber(double value) {
    // Negative zero and values that are no number at all are written as 0, which reads back.
    if (!std::isfinite(value) || value == 0) return "0";
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return "0";
    return std::string(buf, res.ptr);
}

std::string FormatRecord(const MemoFields& memo) {
    const MemoLabel1& l1 = memo.label1;
    std::string out;
    out.reserve(96 + l1.caption.size() + l1.font.name.size() + memo.image1.tag.size());
    AppendQuoted(out, l1.tag);
    for (std::int32_t n : {memo.top, memo.left, memo.width, memo.height, l1.width, l1.height}) {
        out += ',';
        AppendInt(out, n);
    }
    out += ',';
    const bool macro = OptionIs(l1.tag, opt::kMacro, "1");
    AppendQuoted(out, macro ? memo.label2.caption : l1.caption);
    out += ',';
    AppendQuoted(out, l1.font.name);
    out += ',';
    out += FormatNumber(l1.font.size);
    out += l1.font.bold ? ",-1" : ",0";
    out += l1.font.italic ? ",-1," : ",0,";
    AppendInt(out, macro ? memo.label2.backColor : memo.backColor);
    out += ',';
    AppendInt(out, macro ? memo.label2.foreColor : l1.foreColor);
    out += ',';
    AppendQuoted(out, memo.image1.tag);
    out += "\r\n";
    return out;
}

EncodedFile EncodeSettings(const std::vector<const MemoFields*>& memos) {
    std::string text;
    for (const MemoFields* m : memos) {
        if (m != nullptr && m->InUse()) text += FormatRecord(*m);
    }
    Cp932Encoding cp = EncodeCp932(text);
    if (cp.complete) return {std::move(cp.bytes), false};
    // Some character has no CP932 form: rather than lose it, the whole file goes out as UTF-8.
    EncodedFile file;
    file.utf8 = true;
    file.bytes.reserve(kBom.size() + text.size());
    file.bytes.append(kBom);
    file.bytes.append(text);
    return file;
}

ParsedSettings ParseSettings(std::string_view bytes, const MemoFields& fresh) {
    std::string text;
    if (bytes.substr(0, kBom.size()) == kBom) {
        text.assign(bytes.substr(kBom.size()));
    } else {
        text = DecodeCp932(bytes);
    }
    ParsedSettings result;
    ValueReader reader(text);
    std::array<std::string_view, kFieldCount> values;
    while (!reader.AtEnd()) {
        const std::size_t recordStart = reader.Position();
        std::size_t got = 0;
        while (got < kFieldCount && reader.Next(values[got])) ++got;
        if (got < kFieldCount) {
            // Only blank lines or spaces left over are the end of the file, not a damaged record.
            const std::string_view rest = std::string_view(text).substr(recordStart);
            for (char c : rest) {
                if (!IsBlank(c)) {
                    result.stoppedAtError = true;
                    break;
                }
            }
            break;
        }
        result.memos.push_back(MakeMemo(values, fresh, result.memos.size()));
    }
    return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    // A settings file reached through a symbolic link is rewritten where the link points, so the
    // link stays in place.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    bool existed = false;
    mode_t mode = 0600;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return false;
        existed = true;
        mode = st.st_mode & 07777;
    }

    std::string temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    if (existed) (void)::fchmod(fd, mode);  // mkostemp made it 0600; failing to widen it is harmless
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

ParsedSettings SettingsFile::Load(const MemoFields& fresh) {
    backupPending_ = false;
    std::string bytes;
    switch (ReadWholeFile(path_, bytes)) {
        case ReadStatus::Missing:
            return {};
        case ReadStatus::Failed: {
            // The file is there but could not be read: it must not be replaced before it is kept.
            backupPending_ = true;
            ParsedSettings none;
            none.stoppedAtError = true;
            return none;
        }
        case ReadStatus::Ok:
            break;
    }
    ParsedSettings parsed = ParseSettings(bytes, fresh);
    backupPending_ = parsed.stoppedAtError;
    return parsed;
}

bool SettingsFile::Save(const std::vector<MemoFields*>& memos) {
    std::vector<const MemoFields*> view;
    view.reserve(memos.size());
    for (MemoFields* m : memos) {
        if (m == nullptr || !m->InUse()) continue;
        SetOption(m->label1.tag, opt::kStrike, m->label1.font.strike ? "1" : "0");
        SetOption(m->label1.tag, opt::kUnderline, m->label1.font.under ? "1" : "0");
        view.push_back(m);
    }
    if (backupPending_) {
        std::string old;
        switch (ReadWholeFile(path_, old)) {
            case ReadStatus::Missing:
                break;
            case ReadStatus::Failed:
                return false;
            case ReadStatus::Ok:
                if (!WriteFileAtomically(path_ + ".bak", old)) return false;
                break;
        }
    }
    const EncodedFile file = EncodeSettings(view);
    if (!WriteFileAtomically(path_, file.bytes)) return false;
    backupPending_ = false;
    return true;
}

}  // namespace kamiba
