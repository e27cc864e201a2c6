// tidewell-host: the desktop application; `tidewell-host --headless ...` is the terminal host.
#include <QApplication>
#include <QDBusConnection>
#include <QSettings>
#include <cstdio>
#include <string_view>

#include "app/desktop.h"
#include "app/host_application.h"
#include "app/single_instance.h"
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

    // A second start raises the first one's window instead of starting a second host.
    using Claim = tidewell::app::SingleInstance::Claim;
    tidewell::app::SingleInstance instance(QDBusConnection::sessionBus());
    switch (instance.claim()) {
        case Claim::first:
            break;
        case Claim::raisedOther:
            std::printf("Tidewell Host is running already: its window was brought forward.\n");
            return 0;
        case Claim::terminalHost:
            // Loopback test hosts share nothing, so one may run beside another.
            if (localTest) break;
            std::fprintf(stderr, "A terminal host (or the user service) is running already for this user; "
                                 "control it with tidewell-host-ctl.\n");
            return 1;
        case Claim::noAnswer:
            std::fprintf(stderr, "Tidewell Host is running already but did not answer.\n");
            return 1;
    }

    tidewell::app::registerTypes();
    QSettings settings;
    tidewell::app::HostApplication host(&app, desktop.kind, localTest, settings, tidewell::app::reduceMotion(),
                                        QCoreApplication::applicationFilePath());
    if (!host.shell().show()) return 1;
    instance.setRaise([&host] {
        host.shell().openWindow();
        std::printf("Brought the window forward for a second start.\n");
        std::fflush(stdout);
    });
    return app.exec();
}
