/*
 * Sets both link callbacks before starting it; they hold the peer weakly, since the peer already
 * owns the link.
 */
#include "wiring/link_file_parts.h"

namespace tidewell {

void LinkPeer::start() {
    std::weak_ptr<LinkPeer> self = weak_from_this();
    link_->receive = [self](Packet packet) {
        if (auto peer = self.lock()) peer->receive(std::move(packet));
    };
    link_->ended = [self](const std::string& reason) {
        if (auto peer = self.lock()) peer->ended(reason);
    };
    link_->start();
}

}  // namespace tidewell
