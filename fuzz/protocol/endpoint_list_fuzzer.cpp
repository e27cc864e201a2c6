// The stored list of pairings as read back from the secret store: any text either fails with a
// coding error or gives records that survive a write and read, and whose validity can be judged.
#include <cstdlib>

#include "core/protocol/json_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tidewell;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Endpoint> list;
    try {
        list = fromJson<std::vector<Endpoint>>(text);
    } catch (const CodingError&) {
        return 0;
    }
    // Judged for the sanitizers' sake: grapheme counting and address parsing see every text.
    for (const Endpoint& e : list) {
        volatile bool valid = e.valid();
        (void)valid;
    }
    if (fromJson<std::vector<Endpoint>>(toJson(list)) != list) std::abort();
    return 0;
}
