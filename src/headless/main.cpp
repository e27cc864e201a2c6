#include "headless/headless.h"

int main(int argc, char** argv) { return tidewell::runHeadless(argc, argv); }
