/*
 * Supplies the version text set at build time and answers the "--version" argument.
 */
#include "core/version/version.h"

#include <cstdio>
#include <string_view>

namespace tidewell {

const char* versionText() { return TIDEWELL_VERSION_TEXT; }

bool printedVersion(int argc, char** argv, const char* program) {
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::printf("%s %s\n", program, versionText());
            return true;
        }
    }
    return false;
}

}  // namespace tidewell
