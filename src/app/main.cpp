// tidewell-host: the desktop application; `tidewell-host --headless ...` is the terminal host.
#include <QApplication>
#include <QQuickStyle>
#include <QSettings>
#include <cstdio>
#include <string_view>

#include "app/artwork/artwork_items.h"
#include "app/desktop.h"
#include "app/qr_image.h"
#include "app/sharing_port.h"
#include "app/shell.h"
#include "headless/headless.h"
#include "headless/host_assembly.h"

int main(int argc, char** argv) {
    // The terminal host takes over before any window object exists.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--headless") return tidewell::runHeadless(argc, argv);
    // Loopback test mode: a throw-away identity, nothing stored, no polling.
    const bool localTest = argc == 2 && std::string_view(argv[1]) == "--local-test";
    if (argc > 1 && !localTest) {
        std::fprintf(stderr, "tidewell-host takes no arguments (or --headless for the terminal host).\n");
        return 2;
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tidewell");
    QCoreApplication::setApplicationName("Tidewell Host");
    QGuiApplication::setDesktopFileName("tidewell-host");
    QQuickStyle::setStyle("Fusion");

    using namespace tidewell;
    HostAssembly assembly(&app, localTest, std::nullopt);
    SharingParts parts = assembly.parts();
    const std::string extraDisplayApp = parts.extraDisplayApp;
    DesktopState& desktop = parts.desktop;
    Applications& applications = parts.applications;
    auto sharing = Sharing::create(std::move(parts), assembly.read(), assembly.write(), localTest);

    app::registerArtwork(app::qrImage);
    app::SharingPort port(sharing, desktop, applications, extraDisplayApp, nullptr);
    QSettings settings;
    app::Shell shell(port, settings, app::reduceMotion(), QCoreApplication::applicationFilePath());
    if (!shell.show()) return 1;
    return app.exec();
}
