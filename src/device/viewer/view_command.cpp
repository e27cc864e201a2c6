// `tidewell-device view`: the session of `connect`, shown in a window.
#include <QApplication>
#include <QScreen>

#include <cstdlib>
#include <iostream>

#include "device/commands.h"
#include "device/exit_codes.h"
#include "device/records_io.h"
#include "device/viewer/viewer_window.h"

namespace tidewell::device {

namespace {

// The window grows to show the first picture at its own size, as far as the screen allows.
void fitWindowToPicture(ViewerWindow& window, QSize picture, QSize shownAt) {
    const QSize wanted = window.size() + (picture - shownAt);
    const QSize room = window.screen() ? window.screen()->availableSize() : wanted;
    window.resize(wanted.boundedTo(room));
}

// Qt ends the program when it finds no display; say it plainly instead, before connecting.
bool displayPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int view(const ViewOptions& options) {
    if (!displayPresent()) {
        std::cerr << "tidewell-device: view needs a display (DISPLAY is not set); connect works without one.\n";
        return exitUsage;
    }
    return reportingFailures([&] {
        auto [record, link] = connectToRecord(options.record, options.host);

        static int argc = 1;
        static char name[] = "tidewell-device";
        static char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        ViewerSession session(std::move(link));
        ViewerWindow window(session);
        window.setWindowTitle(QString::fromStdString(record.name) + " — Tidewell viewer");

        int code = exitOk;
        QObject::connect(&session, &ViewerSession::ended, &application, [&](int ending, const QString& reason) {
            std::cerr << "tidewell-device: " << reason.toStdString() << "\n";
            code = ending;
            application.exit(ending);
        });
        QObject::connect(&window, &ViewerWindow::report, [](const QString& line) {
            std::cout << line.toStdString() << std::endl;
        });
        QObject::connect(&window, &ViewerWindow::pictureMoved, [](const QRect& r) {
            std::cout << "{\"picture\":{\"x\":" << r.x() << ",\"y\":" << r.y() << ",\"width\":" << r.width()
                      << ",\"height\":" << r.height() << "}}" << std::endl;
        });
        bool sized = false;
        QObject::connect(&session, &ViewerSession::picture, &window, [&](const QImage& image) {
            if (sized) return;
            sized = true;
            fitWindowToPicture(window, image.size(), window.centralWidget()->size());
        });
        // Files named on the command line go once the session runs (the host takes them only then).
        bool filesSent = false;
        QObject::connect(&session, &ViewerSession::received, &window, [&](const Message& message) {
            if (filesSent || !std::holds_alternative<msg::snapshot>(message)) return;
            filesSent = true;
            for (const auto& file : options.files) window.sendFile(QString::fromStdString(file));
        });

        window.show();
        session.start();
        const int result = application.exec();
        return code != exitOk ? code : result;
    });
}

}  // namespace tidewell::device
