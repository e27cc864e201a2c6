#pragma once
// The walkthrough sheet's view: which page is open, and every text and enabled state of it,
// from the rules of src/core/ui/tour.h. The shell opens and closes it.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "app/host_port.h"
#include "app/notified_properties.h"
#include "core/ui/tour.h"

namespace tidewell::app {

class TourModel : public QObject, private tidewell::TourHost {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString stepLine READ stepLine NOTIFY changed)
    Q_PROPERTY(QString dismissLabel READ dismissLabel NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int rightHeight READ rightHeight NOTIFY changed)
    Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool anyReady READ anyReady NOTIFY changed)
    Q_PROPERTY(bool showsNote READ showsNote NOTIFY changed)
    Q_PROPERTY(QVariantMap screenGrant READ screenGrant NOTIFY changed)
    Q_PROPERTY(QVariantMap inputGrant READ inputGrant NOTIFY changed)
    Q_PROPERTY(bool allowed READ allowed WRITE setAllowed NOTIFY changed)
    Q_PROPERTY(bool inputToggleEnabled READ inputToggleEnabled NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString hintStyle READ hintStyle NOTIFY changed)
    Q_PROPERTY(bool showsRouteField READ showsRouteField NOTIFY changed)
    Q_PROPERTY(QString route READ route WRITE setRoute NOTIFY changed)
    Q_PROPERTY(QStringList pairingLines READ pairingLines NOTIFY changed)
    Q_PROPERTY(QString issueLine READ issueLine NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)

public:
    explicit TourModel(HostPort& host, QObject* parent = nullptr);

    bool isOpen() const { return tour_.has_value(); }
    int page() const;
    int step() const;
    QString stepLine() const;
    QString dismissLabel() const;
    bool showsBack() const;
    QString title() const;
    int rightHeight() const;
    bool showsSummary() const;
    QString summary() const;
    bool anyReady() const;
    bool showsNote() const;
    QVariantMap screenGrant() const;
    QVariantMap inputGrant() const;
    bool allowed() const { return now_.allowed; }
    bool inputToggleEnabled() const;
    QString hint() const;
    QString hintStyle() const;
    bool showsRouteField() const;
    QString route() const;
    QStringList pairingLines() const;
    QString issueLine() const;
    QString primaryTitle() const;
    bool primaryEnabled() const;

    void setAllowed(bool on);
    void setRoute(const QString& route);

    // Opens the sheet at a page (1 welcome, 2 permissions, 3 pairing); a new sheet forgets what
    // the previous one asked for.
    Q_INVOKABLE void show(int page);
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void advance();
    Q_INVOKABLE void back();
    Q_INVOKABLE void pressGrant(int grant);   // 0 screen, 1 input
    Q_INVOKABLE void chooseDisplay(int index);

    // Takes the controller's state as the window read it on a change notification.
    void follow(const HostSnapshot& now);

signals:
    void changed();
    // The sheet closed, for whatever reason.
    void dismissed();
    // Ask the system for a permission, or open its settings (0 screen, 1 input).
    void permissionAsked(int grant);
    void settingsWanted(int grant);

private:
    tidewell::SharingState state() const override { return host_.snapshot().state; }
    void refresh() override { host_.refresh(); }
    void start() override { host_.start(); }
    const tidewell::HostTour& tour() const;

    HostPort& host_;
    HostSnapshot now_;
    std::optional<tidewell::HostTour> tour_;
    NotifiedProperties published_;
};

}  // namespace tidewell::app
