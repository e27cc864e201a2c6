// The pairing code text and its QR code.
#include <qrencode.h>

#include <memory>

#include "core/protocol/base64.h"
#include "core/protocol/json_records.h"
#include "core/sharing/sharing.h"

namespace tidewell {

namespace {
// Every module is drawn as a square this many pixels wide. A code of 21 modules gives an image of
// (21 + 2 * 4) * 6 = 174 pixels a side.
constexpr int pixelsPerModule = 6;
constexpr int quietModules = 4;  // the margin scanners need around the code
}  // namespace

// The invitation must already hold its real port, which is why listenerState fills it in before
// setInvite.
std::string pairingCodeText(const Endpoint& invite) {
    return "tidewell:2:" + base64Encode(toJson(invite));
}

std::optional<QrImage> qr(const std::string& text) {
    // Version 0 lets the library pick the smallest size that fits. It returns null when the text
    // cannot be encoded, for instance when it is too long.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) return std::nullopt;
    const int modules = code->width + 2 * quietModules;
    QrImage image;
    image.width = image.height = modules * pixelsPerModule;
    // Starts all white, so only dark modules need painting and the margin is left as it is.
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 255);
    for (int row = 0; row < code->width; ++row) {
        for (int column = 0; column < code->width; ++column) {
            if (!(code->data[row * code->width + column] & 1)) continue;  // bit 0: dark module
            const int top = (row + quietModules) * pixelsPerModule;
            const int left = (column + quietModules) * pixelsPerModule;
            for (int y = top; y < top + pixelsPerModule; ++y) {
                auto* line = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
                std::fill(line + left, line + left + pixelsPerModule, std::uint8_t{0});
            }
        }
    }
    return image;
}

}  // namespace tidewell
