// The names of sync engines' conflict copies: whatever a folder holds, a name taken for a copy is the
// settings file's stem and extension around a middle part, never the file itself, and never a copy
// already merged; the match takes time in proportion to the name.
#include <string>

#include "fuzz_util.h"
#include "store/conflict_copies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kamiba;
    const std::string_view text = fuzz::Text(data, size);
    // The first line names the settings file (KAMIBA.INI when empty), the rest is a name in its folder.
    const std::size_t cut = text.find('\n');
    std::string settings(cut == std::string_view::npos ? std::string_view{} : text.substr(0, cut));
    if (settings.empty()) settings = "KAMIBA.INI";
    const std::string name(cut == std::string_view::npos ? text : text.substr(cut + 1));

    fuzz::Check(!IsConflictCopyName(settings, settings), "the file itself is no copy of it");
    if (IsConflictCopyName(name, settings)) {
        const std::size_t dot = settings.rfind('.');
        const std::string stem = dot == std::string::npos || dot == 0 ? settings : settings.substr(0, dot);
        const std::string ext = stem.size() == settings.size() ? std::string{} : settings.substr(dot);
        fuzz::Check(name.size() > settings.size(), "a copy's name is longer than the file's");
        fuzz::Check(name.compare(0, stem.size(), stem) == 0, "a copy starts with the file's stem");
        fuzz::Check(name.compare(name.size() - ext.size(), ext.size(), ext) == 0,
                    "a copy ends with the file's extension");
        if (!ext.empty()) {
            fuzz::Check(!IsConflictCopyName(name + ".merged", settings),
                        "a merged copy is never merged again");
        }
    }
    return 0;
}
