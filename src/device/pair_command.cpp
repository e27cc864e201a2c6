#include <chrono>
#include <iostream>

#include "device/commands.h"
#include "device/exit_codes.h"
#include "device/records_io.h"
#include "protocol/message.h"

namespace tidewell::device {

int pair(const PairOptions& options) {
    Endpoint invitation;
    try {
        invitation = decodePairingCode(options.code);
    } catch (const std::exception& error) {
        std::cerr << "tidewell-device: " << error.what() << "\n";
        return exitUsage;
    }
    const std::string host = invitation.useVPN ? invitation.vpn : invitation.host;
    try {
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
                // The grant names the host as the invitation did; keep the address that worked
                // when the grant leaves it empty.
                if (record.host.empty()) record.host = invitation.host;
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
    } catch (const DeviceError& error) {
        std::cerr << "tidewell-device: " << error.what() << "\n";
        return exitCodeFor(error.kind());
    } catch (const std::exception& error) {
        std::cerr << "tidewell-device: " << error.what() << "\n";
        return exitError;
    }
}

}  // namespace tidewell::device
