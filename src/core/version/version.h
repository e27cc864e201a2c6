#pragma once
// The release every program reports, the same one the package carries.

namespace tidewell {

// "0.1.0": the project's version.
const char* versionText();

// When one of the arguments is exactly "--version": prints "PROGRAM VERSION" on standard output
// and returns true, so the program can end at once without looking at the rest.
bool printedVersion(int argc, char** argv, const char* program);

}  // namespace tidewell
