#include "store/settings_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "store/record_fields.h"
#include "store/settings_charset.h"
#include "store/value_syntax.h"

namespace kamiba {

ParsedSettings ParseSettings(std::string_view bytes, const MemoFields& fresh) {
    ParsedSettings result;
    std::string decoded;
    const SettingsText decoding = DecodeSettingsText(bytes, decoded);
    const std::string_view text = decoding.text;
    result.inexact = decoding.inexact;
    result.undecodable = decoding.undecodable;

    // No record is shorter than 32 bytes, and each ends a line.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    result.memos.reserve(std::min(lines + 1, text.size() / 32 + 1));
    ValueReader reader(text);
    std::array<std::string_view, kRecordFieldCount> values;
    while (!reader.AtEnd()) {
        const std::size_t recordStart = reader.Position();
        std::size_t got = 0;
        while (got < kRecordFieldCount && reader.Next(values[got])) ++got;
        if (got < kRecordFieldCount) {
            // Only blank lines or spaces left over are the end of the file, not a damaged record.
            const std::string_view rest = text.substr(recordStart);
            result.stoppedAtError = !std::all_of(rest.begin(), rest.end(), IsBlank);
            break;
        }
        const std::size_t index = result.memos.size();
        MemoFields& m = result.memos.emplace_back(fresh);
        ReadRecord(m, values);
        m.tag = std::to_string(index);
    }
    // A writer cut off halfway leaves the last record without its line end.
    const std::size_t last = text.find_last_not_of(" \t");
    result.cut = last != std::string_view::npos && text[last] != '\n';
    return result;
}

}  // namespace kamiba
