#pragma once
// TLS listeners and connections on Qt Network: QTcpServer accepts, QSslSocket (OpenSSL backend)
// speaks TLS 1.3 or later with the host identity. Main thread only.
#include "core/platform/network.h"

namespace tidewell::common {

class QtNetwork : public Network {
public:
    // Decrypted bytes a connection buffers ahead of what its owner asked for; a device that
    // floods is held back by TCP instead of growing the host's memory.
    static constexpr long long readBufferSize = 64 * 1024;
    // A listener whose accept fails for want of resources (descriptors, memory) tries again
    // after this pause; one that has failed for longer than `acceptGiveUp` without accepting
    // anything in between reports itself failed.
    static constexpr int acceptPauseMs = 200;
    static constexpr int acceptGiveUpMs = 5000;

    std::shared_ptr<Listener> listen(const ListenerParameters& parameters) override;
};

}  // namespace tidewell::common
