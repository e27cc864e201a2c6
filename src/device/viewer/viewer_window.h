#pragma once
// The viewer's window: the picture, a toolbar for the host's controls, a status line with the
// host's state and notices, and files dropped on it sent to the host.
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <memory>
#include <optional>

#include "device/viewer/file_sender.h"
#include "device/viewer/picture_view.h"
#include "device/viewer/sound_output.h"
#include "device/viewer/viewer_session.h"

namespace tidewell::device {

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(ViewerSession& session, QWidget* parent = nullptr);

    // Offers this file to the host (a drop does the same).
    void sendFile(const QString& path);

signals:
    // Where the picture is on the screen now, in global coordinates.
    void pictureMoved(const QRect& onScreen);
    // A line for the program's standard output (each message from the host, as JSON).
    void report(const QString& line);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildToolbar();
    void onMessage(const Message& message);
    void onSnapshot(const Snapshot& state);
    void showTransfer();
    void refreshStatus();
    void reportPlacement();
    QAction* addSend(QMenu* menu, const QString& title, Message message);

    ViewerSession& session_;
    PictureView* view_;
    QComboBox* displays_ = nullptr;
    QComboBox* quality_ = nullptr;
    QMenu* appsMenu_ = nullptr;
    QMenu* shortcutsMenu_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* notice_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool showStats_ = false;
    std::optional<Snapshot> state_;
    std::unique_ptr<FileSender> transfer_;
    std::unique_ptr<SoundOutput> sound_;
    QRect reported_;
};

}  // namespace tidewell::device
