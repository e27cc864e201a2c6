#include "device/records_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/protocol/base64.h"
#include "core/protocol/json_records.h"

namespace tidewell::device {

namespace {
constexpr std::string_view prefix = "tidewell:2:";
}

Endpoint decodePairingCode(std::string_view code) {
    const std::string text = trimmed(code);  // pasted codes often carry a newline
    if (text.rfind(prefix, 0) != 0) throw std::runtime_error("A pairing code begins with \"tidewell:2:\".");
    const auto json = base64Decode(std::string_view(text).substr(prefix.size()));
    if (!json) throw std::runtime_error("The pairing code is not valid Base64.");
    try {
        return fromJson<Endpoint>(asText(*json));
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("The pairing code does not hold a pairing record: ") + error.what());
    }
}

void saveRecord(const std::string& path, const Endpoint& record) {
    const std::string json = toJson(record) + "\n";
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("Cannot write " + temporary + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        throw std::runtime_error("Cannot write " + path + ": " + reason);
    }
}

Endpoint loadRecord(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("Cannot read " + path + ": " + std::strerror(errno));
    std::stringstream text;
    text << in.rdbuf();
    try {
        return fromJson<Endpoint>(text.str());
    } catch (const std::exception& error) {
        throw std::runtime_error(path + " does not hold a pairing record: " + error.what());
    }
}

Connected connectToRecord(const std::string& path, const std::optional<std::string>& host) {
    Endpoint record = loadRecord(path);
    const std::string address = host.value_or(record.useVPN ? record.vpn : record.host);
    auto link = DeviceLink::open({address, record.port, record.pin, record.key});
    std::cerr << "tidewell-device: connected to " << record.name << " at " << address << ":" << record.port << "\n";
    return {std::move(record), std::move(link)};
}

}  // namespace tidewell::device
