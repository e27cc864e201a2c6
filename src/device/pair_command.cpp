#include <netdb.h>

#include <chrono>
#include <iostream>

#include "device/commands.h"
#include "device/exit_codes.h"
#include "device/records_io.h"
#include "core/protocol/message.h"

namespace tidewell::device {

namespace {

bool resolvable(const std::string& host) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const bool ok = ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0;
    if (found) ::freeaddrinfo(found);
    return ok;
}

}  // namespace

int pair(const PairOptions& options) {
    Endpoint invitation;
    try {
        invitation = decodePairingCode(options.code);
    } catch (const std::exception& error) {
        std::cerr << "tidewell-device: " << error.what() << "\n";
        return exitUsage;
    }
    const std::string host = options.host.value_or(invitation.useVPN ? invitation.vpn : invitation.host);
    return reportingFailures([&] {
        auto link = DeviceLink::open({host, invitation.port, invitation.pin, invitation.key});
        link->send(Packet(Message(msg::pair{options.name, options.digits})));
        std::cerr << "tidewell-device: waiting for approval on the host (code " << options.digits << ")\n";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            auto packet = link->receive(std::chrono::milliseconds(500));
            if (!packet || !packet->message()) continue;
            const Message& message = *packet->message();
            std::cout << encode(message) << std::endl;
            if (const auto* granted = std::get_if<msg::grant>(&message)) {
                Endpoint record = granted->endpoint;
                // The grant names the host as the invitation did. Where this device reached the
                // host by another address (--host), or the named one does not resolve here, keep
                // the address that worked; the port is the grant's, the device's own listener.
                if (options.host || !resolvable(record.host)) record.host = host;
                saveRecord(options.save, record);
                std::cerr << "tidewell-device: paired with " << record.name << "; record saved to "
                          << options.save << "\n";
                return exitOk;
            }
            if (const auto* bye = std::get_if<msg::goodbye>(&message)) {
                std::cerr << "tidewell-device: the host ended pairing: " << bye->reason << "\n";
                return exitClosed;
            }
        }
        std::cerr << "tidewell-device: no grant within " << options.timeoutSeconds << " seconds\n";
        return exitTimeout;
    });
}

}  // namespace tidewell::device
