// tidewell-device: a device-side client for people and for tests.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "device/commands.h"
#include "device/exit_codes.h"
#include "core/version/version.h"

namespace {

constexpr const char* help = R"(Usage:
  tidewell-device pair CODE --name NAME --digits DDDDDD --save FILE [--timeout SECONDS] [--host ADDRESS] [--view]
  tidewell-device connect FILE [--frames DIR] [--stats] [--ping SECONDS] [--no-frame-seen] [--host ADDRESS]
  tidewell-device view FILE [--host ADDRESS] [--send FILE]...
  tidewell-device --version

pair     Decodes the pairing code text ("tidewell:2:..."), connects to the invitation,
         checks the host's certificate against the pin in the code, answers the challenge
         with the invitation key and sends `pair` with NAME and the six DIGITS. Prints every
         message it receives as one JSON line, waits (up to --timeout, default 130 s) for
         `grant` and saves the granted record as JSON to FILE, mode 0600. The record keeps
         the grant's port (the device's own listener); its host is the grant's, unless
         --host was given or that name does not resolve here: then the address used.
         With --view it goes straight on as `view` with the saved record.
connect  Reads the record FILE, connects to its host and port (its vpn address when useVPN
         is set), checks the pin, answers the challenge with the record's key and says
         `hello` with version 2. Then:
           - sends `ping` every 5 seconds (--ping SECONDS to change);
           - prints every received message as one JSON line on standard output, and every
             frame as {"frame":{"index":N,"size":BYTES,"kind":"h264"|"jpeg"|"other"}};
           - answers every frame with `frameSeen` (not with --no-frame-seen);
           - sends every JSON message line read from standard input, for example
             {"action":{"_0":"lock"}}; lines that are not messages are reported and skipped;
           - --frames DIR saves each frame as DIR/frame-NNNNNN.h264 or .jpeg;
           - --stats reports frames per second and the ping round trip on standard error.
         --host ADDRESS connects to ADDRESS instead of the record's (or the code's) address.
         Runs until the host ends the connection or the program is interrupted.
view     Connects as `connect` does and shows the shared display in a window (needs a display):
         the mouse and keyboard over the picture drive the computer, a file dropped on the
         window is sent to it, and the toolbar holds the host's controls. Prints every received
         message as one JSON line, and where the picture is on the screen as
         {"picture":{"x":X,"y":Y,"width":W,"height":H}}. --send FILE offers FILE once the
         session runs (repeatable; one after another).

Exit codes:
  0 done (pair: record saved)     1 other error (unreadable record, unwritable file)
  2 usage, bad pairing code, or view without a display
  3 the host closed the connection or said goodbye
  4 pin refused: the host's certificate does not carry the pinned key
  5 key refused: the host did not accept the challenge response
  6 host unreachable              7 TLS failed otherwise (for example no TLS 1.3)
  8 the host sent data that is not a packet
  9 pair: no grant in time
)";

int usage(const std::string& problem) {
    std::cerr << "tidewell-device: " << problem << "\n\n" << help;
    return tidewell::device::exitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (tidewell::printedVersion(argc, argv, "tidewell-device")) return 0;
    std::signal(SIGPIPE, SIG_IGN);  // a closed connection is reported as an exit code
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("no command");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << help;
        return 0;
    }
    const std::string command = args[0];
    std::vector<std::string> positional;
    tidewell::device::PairOptions pair;
    tidewell::device::ConnectOptions connect;
    tidewell::device::ViewOptions view;
    bool viewAfterPairing = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::cout << help;
            return 0;
        } else if (arg == "--name") {
            if (!value(pair.name)) return usage("--name needs a value");
        } else if (arg == "--digits") {
            if (!value(pair.digits)) return usage("--digits needs a value");
        } else if (arg == "--save") {
            if (!value(pair.save)) return usage("--save needs a value");
        } else if (arg == "--timeout") {
            if (!value(text)) return usage("--timeout needs a value");
            pair.timeoutSeconds = std::atoi(text.c_str());
        } else if (arg == "--frames") {
            if (!value(text)) return usage("--frames needs a directory");
            connect.framesDirectory = text;
        } else if (arg == "--ping") {
            if (!value(text) || std::atof(text.c_str()) <= 0) return usage("--ping needs a positive number");
            connect.pingSeconds = std::atof(text.c_str());
        } else if (arg == "--host") {
            if (!value(text)) return usage("--host needs an address");
            pair.host = connect.host = text;
        } else if (arg == "--send") {
            if (!value(text)) return usage("--send needs a file");
            view.files.push_back(text);
        } else if (arg == "--view") {
            viewAfterPairing = true;
        } else if (arg == "--stats") {
            connect.stats = true;
        } else if (arg == "--no-frame-seen") {
            connect.noFrameSeen = true;
        } else if (arg.rfind("--", 0) == 0) {
            return usage("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (command == "pair") {
        if (positional.size() != 1) return usage("pair takes one pairing code");
        if (pair.name.empty() || pair.digits.empty() || pair.save.empty()) {
            return usage("pair needs --name, --digits and --save");
        }
        pair.code = positional[0];
        const int paired = tidewell::device::pair(pair);
        if (paired != 0 || !viewAfterPairing) return paired;
        view.record = pair.save;
        view.host = pair.host;
        return tidewell::device::view(view);
    }
    if (command == "connect") {
        if (positional.size() != 1) return usage("connect takes one record file");
        connect.record = positional[0];
        return tidewell::device::connect(connect);
    }
    if (command == "view") {
        if (positional.size() != 1) return usage("view takes one record file");
        view.record = positional[0];
        view.host = connect.host;
        return tidewell::device::view(view);
    }
    return usage("unknown command " + command);
}
