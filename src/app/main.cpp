// tidewell-host: the desktop application; `tidewell-host --headless ...` is the terminal host.
#include <QApplication>
#include <QSettings>
#include <cstdio>
#include <string_view>

#include "app/desktop.h"
#include "app/host_application.h"
#include "headless/headless.h"
#include "host/desktop_session.h"
#include "core/version/version.h"

int main(int argc, char** argv) {
    if (tidewell::printedVersion(argc, argv, "tidewell-host")) return 0;
    // The terminal host takes over before any window object exists.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--headless") return tidewell::runHeadless(argc, argv);
    // Loopback test mode: a throw-away identity, nothing stored, no polling.
    const bool localTest = argc == 2 && std::string_view(argv[1]) == "--local-test";
    if (argc > 1 && !localTest) {
        std::fprintf(stderr, "tidewell-host takes no arguments (or --headless for the terminal host).\n");
        return 2;
    }

    const tidewell::DesktopChoice desktop = tidewell::chooseDesktopAtStart();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tidewell");
    QCoreApplication::setApplicationName("Tidewell Host");
    // Matches the installed desktop entry, so desktops pair the window with its entry and icon.
    QGuiApplication::setDesktopFileName("org.tidewell.host");

    tidewell::app::registerTypes();
    QSettings settings;
    tidewell::app::HostApplication host(&app, desktop.kind, localTest, settings, tidewell::app::reduceMotion(),
                                        QCoreApplication::applicationFilePath());
    if (!host.shell().show()) return 1;
    return app.exec();
}
