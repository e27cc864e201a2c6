#pragma once
// The controller's side of file receiving: at most one `Incoming` at a time, and the reply to
// each of the device's file messages. The controller forwards `offer`, `chunk` and
// `cancelTransfer` with its `files` switch and sends back on the session link whatever is returned.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "files/incoming.h"
#include "files/receiving_folder.h"
#include "protocol/message.h"

namespace tidewell {

class FileReceiver {
public:
    using Folder = std::function<std::filesystem::path()>;

    static constexpr std::string_view disabledText = "Enable receiving files on the Mac.";
    static constexpr std::string_view refusedText =
        "Cannot receive this file. Check available space and file size.";
    static constexpr std::string_view failedText = "Couldn’t save file.";
    static constexpr std::string_view switchedOffText = "File receiving was disabled on the Mac.";

    // `folder` is asked for the receiving folder at every offer.
    explicit FileReceiver(Folder folder = [] { return receivingFolder(); });

    // `received(id, 0)` or `transferFailed`; an unfinished earlier file is dropped silently.
    std::optional<Message> handle(const msg::offer& offer, bool filesAllowed);
    // `received(id, count)` or `transferFailed`; none when ignored (switch off, another id).
    std::optional<Message> handle(const msg::chunk& chunk, bool filesAllowed);
    // Drops the transfer of that id, if it is the current one. Never replies.
    void handle(const msg::cancelTransfer& cancel);

    // The `files` switch went off: ends the unfinished transfer and returns its `transferFailed`,
    // to be sent only when a session link exists.
    std::optional<Message> disable();
    // The session ended: the unfinished file goes, nothing is said.
    void clear() { transfer_.reset(); }

    const Incoming* transfer() const { return transfer_.get(); }

private:
    Folder folder_;
    std::unique_ptr<Incoming> transfer_;
};

}  // namespace tidewell
