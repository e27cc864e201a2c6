/*
 * Builds a file name by walking the offered text one grapheme cluster at a time and copying the
 * accepted ones until the text ends or a limit is reached.
 */
#include "core/files/file_name.h"

#include <utf8proc.h>

#include <cstdint>

namespace tidewell {
namespace {

bool letterOrNumber(utf8proc_int32_t base) {
    switch (utf8proc_category(base)) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

bool kept(std::string_view cluster, utf8proc_int32_t base) {
    // Compares the whole cluster, so a "." carrying a combining mark is not the plain dot; it is
    // judged by category and dropped.
    if (cluster == " " || cluster == "." || cluster == "_" || cluster == "-") return true;
    return letterOrNumber(base);
}

}  // namespace

std::string cleanedFileName(std::string_view offered, std::size_t characters,
                            std::size_t maxBytes) {
    std::string result;
    std::size_t count = 0;
    const auto* data = reinterpret_cast<const utf8proc_uint8_t*>(offered.data());
    const auto size = static_cast<utf8proc_ssize_t>(offered.size());
    utf8proc_ssize_t at = 0;
    while (at < size && count < characters) {
        // One extended grapheme cluster: its base code point and every one that joins it.
        utf8proc_int32_t base = 0;
        const utf8proc_ssize_t first = utf8proc_iterate(data + at, size - at, &base);
        if (first < 0) {  // a byte that is not UTF-8 is dropped alone
            ++at;
            continue;
        }
        utf8proc_ssize_t end = at + first;
        utf8proc_int32_t previous = base;
        // Carries what the break rules need beyond two neighbouring code points, as in joined
        // emoji, and starts afresh for each cluster.
        utf8proc_int32_t state = 0;
        while (end < size) {
            utf8proc_int32_t next = 0;
            const utf8proc_ssize_t length = utf8proc_iterate(data + end, size - end, &next);
            // A bad byte ends the cluster and is then dropped by the outer loop.
            if (length < 0 || utf8proc_grapheme_break_stateful(previous, next, &state)) break;
            end += length;
            previous = next;
        }
        const std::string_view cluster = offered.substr(static_cast<std::size_t>(at),
                                                        static_cast<std::size_t>(end - at));
        at = end;
        if (!kept(cluster, base)) continue;
        // Stops rather than cutting a cluster: with 245 of 246 bytes used, a two-byte "é" would
        // make 247. Nothing shorter is taken from further on.
        if (result.size() + cluster.size() > maxBytes) break;
        result += cluster;
        ++count;
    }
    // Empty when nothing was accepted, as for "///"; "../a" gives "..a".
    return result;
}

}  // namespace tidewell
