// The reader of the state file kept beside no settings file but in the user's state folder: any body
// after a valid header and path line reads as nothing or as a state that writes itself back the same
// and keeps its bound on the records that left.
#include <string>

#include "fuzz_util.h"
#include "store/sync_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kamiba;
    constexpr std::string_view kPath = "/home/user/.config/kamiba/KAMIBA.INI";
    // The header and the path line of this settings file, so that the body is what varies.
    const std::string empty = SyncState{}.Serialise(kPath);
    const std::size_t second = empty.find('\n', empty.find('\n') + 1);
    const std::string text = empty.substr(0, second + 1) + std::string(fuzz::Text(data, size));
    SyncState state;
    if (!state.Parse(text, kPath)) return 0;
    fuzz::Check(state.GoneRecords().size() <= SyncState::kMaxGone, "the records that left stay bounded");
    const std::string written = state.Serialise(kPath);
    SyncState again;
    fuzz::Check(again.Parse(written, kPath), "a state written reads back");
    fuzz::Check(again.Serialise(kPath) == written, "a state read back writes the same text");
    fuzz::Check(!again.Parse(written, "/another/KAMIBA.INI"), "a state is read only for its own file");
    return 0;
}
