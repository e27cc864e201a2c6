#pragma once
// The terminal host's configuration file, read with --config FILE: one option a line, written as
// on the command line without the leading dashes, a value after "=":
//
//     # what a paired device may do
//     allow-input
//     mic-device = Tidewell microphone
//
// Blank lines and lines starting with "#" are skipped; spaces around the name and the value are
// not part of them.
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

struct ConfigLine {
    int number = 0;        // counted from 1, for messages
    std::string argument;  // "--name" or "--name=value"; empty when the line has no name ("= x")
};

// The file's options in order, each as the one command-line argument it stands for.
std::vector<ConfigLine> configLines(std::string_view text);

struct ConfigText {
    std::string text;
    std::string error;  // empty when the file was read; a missing file reads as empty
};

// The file's contents. A file that does not exist holds no choices, so the service of a user who
// never wrote one starts with every permission off.
ConfigText readConfigFile(const std::string& path);

}  // namespace tidewell
