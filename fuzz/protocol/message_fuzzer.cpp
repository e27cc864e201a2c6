// Message text from a device: decoding either fails with a coding error or gives a message
// that encodes and decodes back to itself; the bulk path never disagrees with the general one.
#include <cstdlib>

#include "core/protocol/message.h"
#include "core/protocol/message_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tidewell;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<Message> general;
    try {
        general = detail::decodeGeneral(text);
    } catch (const CodingError&) {
    }
    if (const auto bulk = detail::decodeBulk(text); bulk && bulk != general) std::abort();

    std::optional<Message> message;
    try {
        message = decode(text);
    } catch (const CodingError&) {
    }
    if (message != general) std::abort();
    if (!message) return 0;

    // A decoded message holds only finite numbers and valid text, so it must encode.
    const std::string json = encode(*message);
    if (json != detail::encodeGeneral(*message)) std::abort();
    if (decode(json) != *message) std::abort();
    return 0;
}
