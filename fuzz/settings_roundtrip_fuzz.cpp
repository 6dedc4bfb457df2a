// Parse, write, parse: after the first save the file is stable, and the second read gives the memos
// the first one gave.
#include <vector>

#include "fuzz_util.h"
#include "store/settings_file.h"

namespace {

using namespace kamiba;

std::string Encode(std::vector<MemoFields>& memos) {
    std::vector<const MemoFields*> ptrs;
    for (MemoFields& m : memos) {
        SetOption(m.label1.tag, opt::kStrike, m.label1.font.strike ? "1" : "0");
        SetOption(m.label1.tag, opt::kUnderline, m.label1.font.under ? "1" : "0");
        ptrs.push_back(&m);
    }
    return EncodeSettings(ptrs).bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ParsedSettings first = ParseSettings(fuzz::Text(data, size), MemoFields{});
    const std::string saved = Encode(first.memos);
    ParsedSettings second = ParseSettings(saved, MemoFields{});
    fuzz::Check(!second.stoppedAtError, "a written file reads without error");
    fuzz::Check(second.memos.size() == first.memos.size(), "every memo comes back");
    const std::string again = Encode(second.memos);
    fuzz::Check(again == saved, "the second save writes the same bytes");
    return 0;
}
