#pragma once
// The terminal host, `tidewell-host --headless`: the controller with the pairing code, approval
// and commands in the terminal. The desktop application calls this for --headless.

namespace tidewell {

// Runs until "quit", SIGINT or SIGTERM; the process's exit status.
int runHeadless(int argc, char** argv);

}  // namespace tidewell
