/*
 * Exits with 0 after printing the version, else runs the host.
 */
#include "headless/headless.h"
#include "core/version/version.h"

int main(int argc, char** argv) {
    if (tidewell::printedVersion(argc, argv, "tidewell-host")) return 0;
    return tidewell::runHeadless(argc, argv);
}
