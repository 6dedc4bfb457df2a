// The CP932 codec: decoding any bytes and encoding the text again loses nothing; what comes out reads
// as the same text and is itself written back byte for byte. UTF-8 input that encodes completely
// reads back without a lost character.
#include "common/cp932.h"
#include "common/text.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kamiba;
    const std::string_view bytes = fuzz::Text(data, size);
    const Cp932Decoding text = DecodeCp932Checked(bytes);
    fuzz::Check(IsValidUtf8(text.text), "decoding gives UTF-8");
    const Cp932Encoding back = EncodeCp932(text.text);
    fuzz::Check(back.complete, "every decoded character has a form");
    fuzz::Check(back.bytes.size() == bytes.size(), "no byte is lost or added");
    fuzz::Check(DecodeCp932(back.bytes) == text.text, "the written bytes read as the same text");
    fuzz::Check(EncodeCp932(DecodeCp932(back.bytes)).bytes == back.bytes, "written bytes are stable");

    const Cp932Encoding encoded = EncodeCp932(bytes);
    std::string prefix;
    const bool fits = AppendCp932(bytes, prefix);
    fuzz::Check(fits == encoded.complete && fits == FitsCp932(bytes), "the encoders agree");
    if (fits) {
        fuzz::Check(prefix == encoded.bytes, "both encoders write the same bytes");
        fuzz::Check(CharLength(DecodeCp932(encoded.bytes)) == CharLength(bytes), "no character is lost");
    }
    return 0;
}
