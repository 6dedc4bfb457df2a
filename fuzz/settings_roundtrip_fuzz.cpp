// Parse, write, parse: after the first save the file is stable, and the second read gives the memos
// the first one gave.
#include <cstddef>
#include <vector>

#include "fuzz_util.h"
#include "store/settings_file.h"

namespace {

using namespace kamiba;

std::string Encode(std::vector<MemoFields>& memos) {
    std::vector<const MemoFields*> ptrs;
    for (MemoFields& m : memos) ptrs.push_back(&m);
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

    // The encoder that keeps records between saves gives the same bytes, also after a change.
    SettingsEncoder encoder;
    std::vector<const MemoFields*> ptrs(second.memos.size());
    for (std::size_t i = 0; i < ptrs.size(); ++i) ptrs[i] = &second.memos[i];
    fuzz::Check(encoder.Encode(ptrs).bytes == saved, "the keeping encoder writes the same bytes");
    if (!second.memos.empty()) {
        MemoFields& m = second.memos[size % second.memos.size()];
        m.label1.caption += size % 2 ? "\xE2\x80\x94" : "x";
        m.label2.caption += "y";
        ++m.left;
        fuzz::Check(encoder.Encode(ptrs).bytes == EncodeSettings(ptrs).bytes, "a change is written");

        // A save of the marked memos alone puts only their records into the kept file: after each
        // change (longer, shorter, moved, removed) it is the file written afresh, byte for byte.
        SettingsEncoder kept;
        kept.Refresh(ptrs);
        if (kept.UpdateKeptFile()) {
            fuzz::Check(kept.KeptFile() == EncodeSettings(ptrs).bytes, "the kept file is the file");
        }
        for (std::size_t round = 0; round < 4; ++round) {
            const std::size_t i = (size + round * 7) % second.memos.size();
            MemoFields& changed = second.memos[i];
            switch ((size + round) % 4) {
                case 0:
                    changed.label1.caption += "\r\nもう一行";
                    break;
                case 1:
                    changed.label1.caption.clear();
                    break;
                case 2:
                    changed.top += 15;
                    break;
                default:
                    changed.tag.clear();
                    break;
            }
            const std::vector<std::size_t> only{i};
            kept.Refresh(ptrs, &only);
            if (kept.UpdateKeptFile()) {
                fuzz::Check(kept.KeptFile() == EncodeSettings(ptrs).bytes, "a marked change is written");
            }
        }
    }
    return 0;
}
