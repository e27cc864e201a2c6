// tidewell-host-ctl: controls the Tidewell host running for this user.
#include <string>
#include <vector>

#include "ctl/control_client.h"
#include "core/version/version.h"

int main(int argc, char** argv) {
    if (tidewell::printedVersion(argc, argv, "tidewell-host-ctl")) return 0;
    return tidewell::ctl::runControl(argc > 0 ? argv[0] : "tidewell-host-ctl",
                                     std::vector<std::string>(argv + 1, argv + argc));
}
