#include "app/shell.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSystemTrayIcon>

#include "app/artwork/painting.h"
#include "app/desktop.h"
#include "app/qt_text.h"
#include "core/ui/shell.h"

namespace tidewell::app {

namespace {
constexpr const char* seenKey = "hasSeenHostPermissionSetup";

tidewell::HostGrant grantOf(int grant) { return grant == 0 ? tidewell::HostGrant::screen : tidewell::HostGrant::input; }
}  // namespace

Shell::Shell(HostPort& host, QSettings& settings, bool reduceMotion, QString program)
    : host_(host), settings_(settings), reduce_(reduceMotion), login_(std::move(program)),
      model_(host, login_), tour_(host) {
    wasSharing_ = model_.sharing();
    host_.onChange([this] {
        tour_.follow(model_.current());
        sharingMayHaveChanged();
    });
    // The tray's icon is read from disk: only when what it shows moved.
    connect(&model_, &HostModel::trayChanged, this, &Shell::updateTray);

    connect(&model_, &HostModel::walkthroughWanted, &tour_, &TourModel::show);
    connect(&model_, &HostModel::settingsWanted, this, &Shell::openSettingsFor);
    connect(&tour_, &TourModel::settingsWanted, this, &Shell::openSettingsFor);
    // Linux shows no permission prompt of its own: asking means looking again.
    connect(&tour_, &TourModel::permissionAsked, this, [this] { host_.refresh(); });
    connect(&tour_, &TourModel::dismissed, this, [this] {
        settings_.setValue(seenKey, true);
        settings_.sync();
    });
    // Permissions granted in the desktop's settings, and a program installed meanwhile, show up
    // on return.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) return;
        if (tour_.isOpen()) host_.refresh();
        model_.lookUpExtraDisplay();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { host_.stop(); });

    menu_ = std::make_unique<QMenu>();
    status_ = menu_->addAction(QString());
    status_->setEnabled(false);
    menu_->addAction("Open Tidewell", this, &Shell::openWindow);
    startStop_ = menu_->addAction(QString(), this, &Shell::chooseStartStop);
    menu_->addAction("Quit Tidewell", this, &Shell::quit);
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setToolTip("Tidewell");
    tray_->setContextMenu(menu_.get());
    updateTray();
    tray_->show();
    // Without a tray there is no other way back to a closed window, so closing it quits.
    QGuiApplication::setQuitOnLastWindowClosed(!QSystemTrayIcon::isSystemTrayAvailable());

    QQmlContext* context = engine_.rootContext();
    context->setContextProperty("host", &model_);
    context->setContextProperty("tour", &tour_);
    context->setContextProperty("shell", this);
    context->setContextProperty("ember", colour(tidewell::ember));
    context->setContextProperty("ink", colour(tidewell::ink));
    context->setContextProperty("paper", colour(tidewell::paper));
    // Errors and destructive buttons: the system's red, not a pink.
    context->setContextProperty("systemRed", QColor(0xd7, 0x26, 0x1e));
}

Shell::~Shell() = default;

bool Shell::show() {
    engine_.load(QUrl("qrc:/qml/Main.qml"));
    QQuickWindow* main = window();
    if (!main) return false;
    connect(main, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) windowShown();
    });
    main->show();
    windowShown();
    return true;
}

QQuickWindow* Shell::window() const {
    const auto roots = engine_.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

void Shell::windowShown() {
    if (tidewell::opensWalkthroughByItself(tour_.isOpen(), settings_.value(seenKey, false).toBool(),
                                     model_.current().state))
        tour_.show(int(tidewell::HostTour::Page::welcome));
}

void Shell::openWindow() {
    if (QQuickWindow* main = window()) {
        main->show();
        main->raise();
        main->requestActivate();
    }
}

// A desktop without any of the settings programs (sway, for one) would otherwise swallow the
// press without a word.
void Shell::openSettingsFor(int grant) {
    if (!openSettings(grantOf(grant))) host_.showMessage(tidewell::noSettingsProgram(grantOf(grant)));
}

void Shell::quit() {
    host_.stop();
    QCoreApplication::quit();
}

void Shell::chooseStartStop() {
    const tidewell::StartStopChoice choice = tidewell::startStopChoice(model_.current().state);
    switch (choice.kind) {
    case tidewell::StartStopChoice::Kind::stop: host_.stop(); break;
    case tidewell::StartStopChoice::Kind::start: host_.start(); break;
    case tidewell::StartStopChoice::Kind::openWalkthrough:
        openWindow();
        tour_.show(int(choice.page));
        break;
    }
}

void Shell::sharingMayHaveChanged() {
    const bool sharing = model_.sharing();
    // Sharing starting closes the walkthrough, wherever it was started from.
    if (sharing && !wasSharing_) tour_.dismiss();
    wasSharing_ = sharing;
}

void Shell::updateTray() {
    status_->setText(model_.trayStatus());
    startStop_->setText(model_.trayStartStop());
    tray_->setIcon(QIcon(":/icons/" + model_.trayIcon() + ".svg"));
}

}  // namespace tidewell::app
