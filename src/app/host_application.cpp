#include "app/host_application.h"

#include <QCoreApplication>
#include <QQuickStyle>
#include <QQuickWindow>

#include "app/artwork/artwork_items.h"
#include "app/intercom_panel.h"
#include "app/password_dialog.h"
#include "app/qr_image.h"

namespace tidewell::app {

HostApplication::HostApplication(QObject* context, DesktopKind desktopKind, bool localTest, QSettings& settings,
                                 bool reduceMotion, QString program)
    : assembly_(context, desktopKind, localTest, std::nullopt, [](Loop&) { return std::make_unique<PasswordDialog>(); },
                windows_.list()) {
    SharingParts parts = assembly_.parts();
    DesktopState& desktop = parts.desktop;
    AppLauncher& applications = parts.applications;
    const std::string extraDisplayApp = parts.extraDisplayApp;
    // The audio panel also shows the intercom's owner check and issue, and why sound is missing.
    intercom_ = std::make_unique<IntercomPanelOf>(assembly_.intercom(), assembly_.soundIssue(), [this] {
        if (port_) port_->intercomChanged();
    });
    sharing_ = Sharing::create(std::move(parts), assembly_.read(), assembly_.write(), localTest);
    port_ = std::make_unique<SharingPort>(sharing_, desktop, applications, extraDisplayApp, intercom_.get(),
                                          DesktopNotes{assembly_.ownWindowsHidden(), assembly_.screenIssue()});
    shell_ = std::make_unique<Shell>(*port_, settings, reduceMotion, std::move(program));
}

HostApplication::~HostApplication() {
    sharing_->stop();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    shell_.reset();
    port_.reset();
    intercom_.reset();
}

void registerTypes() {
    QQuickStyle::setStyle("Fusion");
    // A small 2D window: Qt Quick's software renderer redraws only what changed, and costs a
    // fraction of what a GL renderer without a GPU (llvmpipe) does. QT_QUICK_BACKEND overrides.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    registerArtwork(qrImage);
}

}  // namespace tidewell::app
