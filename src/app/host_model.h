/*
 * Declares the object that QML binds to: read-only state comes out through properties, and
 * requests go in through property setters and invokable methods. Getters never ask the port; they
 * combine the cached snapshot with a few cached members, so they can be evaluated often without
 * touching disk or devices. Requests go to the port or the login item, and the result returns by
 * way of reload() or a direct publish. Two signals lead elsewhere, asking for the walkthrough or
 * for a permission's settings.
 */
#pragma once
// The dashboard's and audio panel's view of the controller: every text, visibility and enabled
// state the QML binds, each taken from the rule functions of src/core/ui. Reads the controller
// once per change notification and notifies only the groups (one per panel of the window) in
// which a shown value moved: the invitation's countdown ticks every second and must not make
// the whole window re-evaluate.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "app/host_port.h"
#include "app/notified_properties.h"
#include "core/ui/audio_panel.h"
#include "core/ui/shell.h"

namespace tidewell::app {

// A forward declaration is enough, as the class holds only a reference.
class LoginItem;

// The NOTIFY signal names the panel that shows a value, not where the value comes from:
// primaryLabel and trayStartStop both derive from now_.state but belong to different groups. A new
// property needs the signal of its own panel, or its bindings go stale. CONSTANT fits only the two
// captions that depend on no member.
class HostModel : public QObject {
    Q_OBJECT
    // Dashboard, left column: the situation panel, route and primary button
    Q_PROPERTY(bool sharing READ sharing NOTIFY situationChanged)
    Q_PROPERTY(bool showsReplay READ showsReplay NOTIFY situationChanged)
    Q_PROPERTY(QString situation READ situation NOTIFY situationChanged)
    Q_PROPERTY(QString requestTitle READ requestTitle NOTIFY situationChanged)
    Q_PROPERTY(QString confirmationCode READ confirmationCode NOTIFY situationChanged)
    Q_PROPERTY(QString statusHeadline READ statusHeadline NOTIFY situationChanged)
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY situationChanged)
    Q_PROPERTY(QString statusActions READ statusActions NOTIFY situationChanged)
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY situationChanged)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY situationChanged)
    Q_PROPERTY(bool showsRouteBlock READ showsRouteBlock NOTIFY situationChanged)
    Q_PROPERTY(bool routeEnabled READ routeEnabled NOTIFY situationChanged)
    Q_PROPERTY(QString route READ route WRITE setRoute NOTIFY situationChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY situationChanged)
    // The invitation's countdown, every second while it is open
    Q_PROPERTY(QString expiresText READ expiresText NOTIFY countdownChanged)
    // Dashboard, settings form
    Q_PROPERTY(bool loginOn READ loginOn NOTIFY settingsChanged)
    Q_PROPERTY(bool showsReviewLoginItems READ showsReviewLoginItems NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList screens READ screens NOTIFY settingsChanged)
    Q_PROPERTY(int displayIndex READ displayIndex NOTIFY settingsChanged)
    Q_PROPERTY(bool showsDeskPad READ showsDeskPad NOTIFY settingsChanged)
    Q_PROPERTY(QString deskPadLabel READ deskPadLabel NOTIFY settingsChanged)
    Q_PROPERTY(bool sharingAll READ sharingAll WRITE setSharingAll NOTIFY settingsChanged)
    Q_PROPERTY(bool awake READ awake WRITE setAwake NOTIFY settingsChanged)
    Q_PROPERTY(QVariantMap screenRow READ screenRow NOTIFY settingsChanged)
    Q_PROPERTY(QVariantMap inputRow READ inputRow NOTIFY settingsChanged)
    Q_PROPERTY(bool showsScreenCaption READ showsScreenCaption NOTIFY settingsChanged)
    Q_PROPERTY(QString screenCaption READ screenCaption NOTIFY settingsChanged)
    Q_PROPERTY(bool showsOwnWindowsNotice READ showsOwnWindowsNotice NOTIFY settingsChanged)
    Q_PROPERTY(QString ownWindowsNotice READ ownWindowsNotice CONSTANT)
    Q_PROPERTY(bool allowed READ allowed WRITE setAllowed NOTIFY settingsChanged)
    Q_PROPERTY(bool inputToggleEnabled READ inputToggleEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool clipboard READ clipboard WRITE setClipboard NOTIFY settingsChanged)
    Q_PROPERTY(bool files READ files WRITE setFiles NOTIFY settingsChanged)
    Q_PROPERTY(QString message READ message NOTIFY settingsChanged)
    // Saved devices
    Q_PROPERTY(QVariantList peers READ peers NOTIFY peersChanged)
    Q_PROPERTY(bool showsNoSavedDevices READ showsNoSavedDevices NOTIFY peersChanged)
    // Audio panel and the intercom's stop button
    Q_PROPERTY(bool showsIntercomStop READ showsIntercomStop NOTIFY audioChanged)
    Q_PROPERTY(bool audioAllowed READ audioAllowed WRITE setAudioAllowed NOTIFY audioChanged)
    Q_PROPERTY(QString intercomArea READ intercomArea NOTIFY audioChanged)
    Q_PROPERTY(QString intercomIdleCaption READ intercomIdleCaption CONSTANT)
    Q_PROPERTY(QString intercomWaitingText READ intercomWaitingText NOTIFY audioChanged)
    Q_PROPERTY(bool directionButtonsEnabled READ directionButtonsEnabled NOTIFY audioChanged)
    Q_PROPERTY(QString intercomLiveText READ intercomLiveText NOTIFY audioChanged)
    Q_PROPERTY(QString intercomLiveIcon READ intercomLiveIcon NOTIFY audioChanged)
    Q_PROPERTY(QString intercomIssue READ intercomIssue NOTIFY audioChanged)
    Q_PROPERTY(QVariantList inputChoices READ inputChoices NOTIFY audioChanged)
    Q_PROPERTY(int inputIndex READ inputIndex NOTIFY audioChanged)
    Q_PROPERTY(bool inputPickerEnabled READ inputPickerEnabled NOTIFY audioChanged)
    // Tray
    Q_PROPERTY(QString trayStatus READ trayStatus NOTIFY trayChanged)
    Q_PROPERTY(QString trayStartStop READ trayStartStop NOTIFY trayChanged)
    Q_PROPERTY(QString trayIcon READ trayIcon NOTIFY trayChanged)

public:
    // Both references are kept, so host and login must outlive the model. The first snapshot is
    // loaded before the constructor returns, so the getters can be used at once.
    HostModel(HostPort& host, LoginItem& login, QObject* parent = nullptr);

    // Refers to the live member, which reload() overwrites in place. Don't keep pointers or
    // iterators into its vectors across a change notification.
    const HostSnapshot& current() const { return now_; }
    HostPort& host() { return host_; }

    bool sharing() const { return now_.state.sharing; }
    bool showsReplay() const;
    // One of "request", "invitation" or "status".
    QString situation() const;
    QString requestTitle() const;
    QString confirmationCode() const;
    QString statusHeadline() const;
    QString statusDetail() const;
    // One of "disconnect", "pairAnother" or "none".
    QString statusActions() const;
    QString pairingCode() const;
    QString copyLabel() const;
    // The only property on countdownChanged, which keeps the ticking seconds out of the situation
    // group.
    QString expiresText() const;
    bool showsRouteBlock() const;
    bool routeEnabled() const;
    QString route() const;
    QString primaryLabel() const;
    bool loginOn() const;
    bool showsReviewLoginItems() const;
    QVariantList screens() const;
    // Position in screens(), or -1 when the chosen display is not among them.
    int displayIndex() const;
    bool showsDeskPad() const;
    QString deskPadLabel() const;
    bool sharingAll() const { return now_.sharingAll; }
    bool awake() const { return now_.awake; }
    QVariantMap screenRow() const;
    QVariantMap inputRow() const;
    bool showsScreenCaption() const;
    QString screenCaption() const;
    bool showsOwnWindowsNotice() const;
    QString ownWindowsNotice() const;
    bool allowed() const { return now_.allowed; }
    bool inputToggleEnabled() const;
    bool clipboard() const { return now_.clipboard; }
    bool files() const { return now_.files; }
    // Each map holds "id" and "name"; the id text is what revoke() expects back.
    QVariantList peers() const;
    bool showsNoSavedDevices() const;
    QString message() const;
    bool showsIntercomStop() const;
    bool audioAllowed() const { return now_.audioAllowed; }
    // One of "waiting", "running" or "idle".
    QString intercomArea() const;
    QString intercomIdleCaption() const;
    QString intercomWaitingText() const;
    bool directionButtonsEnabled() const;
    QString intercomLiveText() const;
    QString intercomLiveIcon() const;
    QString intercomIssue() const;
    QVariantList inputChoices() const;
    // Position in inputChoices(); 0 when the current device is not listed.
    int inputIndex() const;
    bool inputPickerEnabled() const;
    QString trayStatus() const;
    QString trayStartStop() const;
    QString trayIcon() const;

    // The setters store nothing here. The matching getter keeps returning the old value until the
    // port reports a change and reload() runs.
    void setRoute(const QString& route);
    void setSharingAll(bool on);
    void setAwake(bool on);
    void setAllowed(bool on);
    void setClipboard(bool on);
    void setFiles(bool on);
    void setAudioAllowed(bool on);

    Q_INVOKABLE void primary();
    Q_INVOKABLE void replay();
    Q_INVOKABLE void approve();
    Q_INVOKABLE void decline();
    Q_INVOKABLE void copyPairingCode();
    Q_INVOKABLE void cancelInvite();
    Q_INVOKABLE void pairAnother();
    // Hides QObject::disconnect for calls on a HostModel; to drop a signal connection, write
    // QObject::disconnect explicitly.
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void setLogin(bool on);
    Q_INVOKABLE void reviewLoginItems();
    Q_INVOKABLE void chooseDisplay(int index);
    Q_INVOKABLE void extraDisplay();
    Q_INVOKABLE void pressPermission(int grant);   // 0 screen, 1 input
    Q_INVOKABLE void revoke(const QString& id);
    Q_INVOKABLE void stopIntercom();
    Q_INVOKABLE void approveIntercom(bool toMac);
    Q_INVOKABLE void chooseInput(int index);
    Q_INVOKABLE void refreshAudioDevices();

    // Reads the controller; called on its change notifications.
    void reload();
    // Looks the extra-display program up again while its row is shown (it may have been
    // installed since: the window calls this when it comes back to the front).
    void lookUpExtraDisplay();

signals:
    // The six group signals, up to trayChanged, are left to published_; host_model.cpp emits only
    // the two requests below them directly.
    void situationChanged();
    void countdownChanged();
    void settingsChanged();
    void peersChanged();
    void audioChanged();
    void trayChanged();
    // The dashboard asks the shell to open the walkthrough: 1 welcome, 2 permissions.
    void walkthroughWanted(int page);
    // A permission's settings are to be opened (0 screen, 1 input).
    void settingsWanted(int grant);

private:
    HostPort& host_;
    LoginItem& login_;
    // Replaced as a whole by reload() and never edited in between, so its fields always come from
    // one and the same snapshot.
    HostSnapshot now_;
    // Read at construction and again after setLogin(); controller changes do not refresh it.
    tidewell::LoginStatus loginStatus_;
    // The last search result, used for the label only while extraDisplayOwn is false. It can be
    // out of date until the row reappears or lookUpExtraDisplay() runs.
    bool deskPadInstalled_ = false;
    // True from a press of the copy button until the invitation situation ends.
    bool copied_ = false;
    // Loopback names by device id, fetched at construction and by refreshAudioDevices().
    tidewell::LoopbackDevices devices_;
    // Call publish() after changing any member a getter reads, once all of them are set.
    NotifiedProperties published_;
};

}  // namespace tidewell::app
