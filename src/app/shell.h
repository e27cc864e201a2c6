#pragma once
// The top of the application: the main window, the tray item and its menu, the walkthrough's
// automatic opening and its "seen" setting, and what happens on quit.
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <memory>

#include "app/host_model.h"
#include "app/host_port.h"
#include "app/login_item.h"
#include "app/tour_model.h"

class QAction;
class QMenu;
class QQuickWindow;
class QSystemTrayIcon;

namespace tidewell::app {

class Shell : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion CONSTANT)
public:
    // settings: where "hasSeenHostPermissionSetup" lives.
    Shell(HostPort& host, QSettings& settings, bool reduceMotion, QString program);
    ~Shell() override;

    // Loads the window and shows it; false when the QML did not load.
    bool show();
    // "Open Tidewell": shows the window (again) and brings it forward.
    void openWindow();
    // "Quit Tidewell": stops sharing, then quits.
    void quit();
    void chooseStartStop();

    bool reduceMotion() const { return reduce_; }
    QQuickWindow* window() const;
    QMenu* trayMenu() const { return menu_.get(); }
    QQmlApplicationEngine& engine() { return engine_; }
    HostModel& model() { return model_; }
    TourModel& tour() { return tour_; }

private:
    void updateTray();
    void openSettingsFor(int grant);
    void sharingMayHaveChanged();
    void windowShown();

    HostPort& host_;
    QSettings& settings_;
    const bool reduce_;
    LoginItem login_;
    HostModel model_;
    TourModel tour_;
    QQmlApplicationEngine engine_;
    std::unique_ptr<QMenu> menu_;
    QAction* status_ = nullptr;
    QAction* startStop_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    bool wasSharing_ = false;
};

}  // namespace tidewell::app
