/*
 * Maps the device's offers, chunks and cancels onto one current transfer. An accepted offer
 * creates it, chunks with its id fill it, and the chunk that completes it also releases it. A
 * standard exception from `Incoming` ends here as a `transferFailed` reply.
 */
#include "files/file_receiver.h"

#include <exception>

namespace tidewell {
namespace {

Message failed(const Uuid& id, std::string_view text) {
    return msg::transferFailed{id, std::string(text)};
}

}  // namespace

FileReceiver::FileReceiver(Folder folder) : folder_(std::move(folder)) {}

std::optional<Message> FileReceiver::handle(const msg::offer& offer, bool filesAllowed) {
    if (!filesAllowed) return failed(offer.transfer, disabledText);
    // Dropped before the new one is built, so the earlier temporary file goes even when this offer
    // is then refused.
    transfer_.reset();
    try {
        transfer_ = std::make_unique<Incoming>(offer.name, offer.size, offer.transfer, folder_());
    } catch (const std::exception&) {
        return failed(offer.transfer, refusedText);
    }
    return msg::received{offer.transfer, 0};
}

std::optional<Message> FileReceiver::handle(const msg::chunk& chunk, bool filesAllowed) {
    if (!filesAllowed || !transfer_ || transfer_->id() != chunk.transfer) return std::nullopt;
    try {
        transfer_->append(chunk.bytes);
    } catch (const std::exception&) {
        transfer_.reset();
        return failed(chunk.transfer, failedText);
    }
    // The count is read now because the reset below destroys the object that holds it.
    const msg::received reply{chunk.transfer, transfer_->count()};
    if (transfer_->complete()) transfer_.reset();
    return reply;
}

void FileReceiver::handle(const msg::cancelTransfer& cancel) {
    if (transfer_ && transfer_->id() == cancel.transfer) transfer_.reset();
}

std::optional<Message> FileReceiver::disable() {
    if (!transfer_) return std::nullopt;
    const Uuid id = transfer_->id();
    transfer_.reset();
    return failed(id, switchedOffText);
}

}  // namespace tidewell
