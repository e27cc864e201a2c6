#pragma once
// The names this computer goes by.
#include <string>
#include <string_view>

namespace tidewell::common {

// The name devices on the local network reach it by: the host name, with ".local" (its
// multicast DNS name) when the host name has no domain.
std::string networkHostName();

// The name people know it by: the pretty host name (hostnamectl, /etc/machine-info), else the
// host name; empty when neither is set.
std::string computerName();

// PRETTY_HOSTNAME from the text of a machine-info file (KEY=VALUE lines, values optionally
// quoted with shell quoting); empty when absent.
std::string prettyHostName(std::string_view machineInfo);

}  // namespace tidewell::common
