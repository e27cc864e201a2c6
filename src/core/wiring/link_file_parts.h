/*
 * Wraps a Link and an Incoming so the controller can use them through its own interfaces. Calls
 * pass straight through, while packets and the end of a link come back through callbacks set in
 * LinkPeer::start().
 */
#pragma once
// The real core pieces behind the controller's narrow faces: a Link as a PeerLink, an Incoming
// as an IncomingFile.
#include <memory>

#include "files/incoming.h"
#include "link/link.h"
#include "sharing/parts.h"

namespace tidewell {

// Must be owned by a shared_ptr before start(): without one weak_from_this() is empty, and
// arriving packets would be dropped.
class LinkPeer : public PeerLink, public std::enable_shared_from_this<LinkPeer> {
public:
    LinkPeer(std::shared_ptr<Connection> connection, const Endpoint& accepting, Loop& loop)
        : link_(std::make_shared<Link>(std::move(connection), accepting, loop)) {}

    void start() override;
    void sendPacket(const Packet& packet) override { link_->sendPacket(packet); }
    void finish(const std::string& reason) override { link_->finish(reason); }
    void close(const std::string& reason) override { link_->close(reason); }
    void readArrived() override { link_->readArrived(); }

private:
    std::shared_ptr<Link> link_;
};

class ReceivedFile : public IncomingFile {
public:
    ReceivedFile(const std::string& name, std::int64_t size, const Uuid& id,
                 const std::filesystem::path& folder)
        : file_(name, size, id, folder) {}
    const Uuid& id() const override { return file_.id(); }
    std::int64_t size() const override { return file_.size(); }
    std::int64_t count() const override { return file_.count(); }
    void append(const Bytes& bytes) override { file_.append(bytes); }

private:
    // Held by value, so the Incoming lives exactly as long as this adapter.
    Incoming file_;
};

}  // namespace tidewell
