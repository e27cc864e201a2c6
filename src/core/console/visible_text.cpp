/*
 * Walks text one UTF-8 code point at a time, copying what prints plainly and writing the rest as
 * escapes. visible does the walk for both public functions, shown decides by Unicode category, and
 * escaped chooses the spelling.
 */
#include "core/console/visible_text.h"

#include <utf8proc.h>

#include <cstdio>

namespace tidewell {
namespace {

std::string hex(const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

bool shown(utf8proc_int32_t point) {
    switch (utf8proc_category(point)) {
        case UTF8PROC_CATEGORY_CC:  // C0, DEL, C1 (CSI among them)
        case UTF8PROC_CATEGORY_CF:  // bidirectional controls, zero-width characters
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CN:  // unassigned: a terminal may draw anything
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
            return false;
        default:
            return true;
    }
}

std::string escaped(utf8proc_int32_t point) {
    switch (point) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case 0x1B: return "\\e";
        default: break;
    }
    if (point < 0x80) return hex("\\x%02X", static_cast<unsigned>(point));
    return hex("\\u%04X", static_cast<unsigned>(point));
}

bool quotationMark(utf8proc_int32_t point) { return point == '"' || point == 0x201C || point == 0x201D; }

std::string visible(std::string_view text, bool quoted) {
    std::string out;
    out.reserve(text.size());
    const auto* data = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t point = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(data + at, size - at, &point);
        // Only one byte is skipped after a failed decode, so valid text right behind it is still
        // read.
        if (length < 0) {
            out += hex("\\x%02X", data[at]);
            ++at;
            continue;
        }
        // Has to come before the shown test, which would let a backslash through unchanged.
        if (point == '\\') {
            out += "\\\\";
        } else if (quoted && quotationMark(point)) {
            out += point == '"' ? std::string("\\\"") : escaped(point);
        } else if (shown(point)) {
            out.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)));
        } else {
            out += escaped(point);
        }
        at += length;
    }
    return out;
}

}  // namespace

std::string visibleText(std::string_view text) { return visible(text, false); }

std::string quotedText(std::string_view text) { return "“" + visible(text, true) + "”"; }

}  // namespace tidewell
