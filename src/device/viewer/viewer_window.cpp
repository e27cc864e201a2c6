/*
 * Joins the session to what the user sees and clicks. Pictures go from the session to the view,
 * and the view's drawn signal comes back as the acknowledgement. Toolbar controls send messages
 * straight to the session. Replies arrive in onMessage, which offers them to the running file
 * transfer first and then updates menus, notices, sound or the stored snapshot. refreshStatus and
 * showTransfer rebuild their widgets from current state, so they can be called after any change.
 */
#include "device/viewer/viewer_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace tidewell::device {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The order matches the entries of the quality box, whose index is used directly to look up the
// value to send.
const Quality qualities[] = {Quality::economy, Quality::balanced, Quality::sharp};

struct NamedAction {
    const char* title;
    SystemAction action;
};
const NamedAction systemActions[] = {
    {"Lock", SystemAction::lock},          {"Display sleep", SystemAction::displaySleep},
    {"Wake display", SystemAction::wake},  {"Play or pause", SystemAction::play},
    {"Previous", SystemAction::previous},  {"Next", SystemAction::next},
    {"Louder", SystemAction::louder},      {"Quieter", SystemAction::quieter},
    {"Mute", SystemAction::mute},
};

}  // namespace

// The view sends through a lambda that reaches the session by way of this window. The window holds
// only a reference, so the session has to outlive it.
ViewerWindow::ViewerWindow(ViewerSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session), view_(new PictureView([this](const Message& m) { session_.send(m); })) {
    setWindowTitle("Tidewell viewer");
    setAcceptDrops(true);
    setCentralWidget(view_);
    buildToolbar();

    status_ = new QLabel;
    notice_ = new QLabel;
    progress_ = new QProgressBar;
    progress_->setMaximumWidth(160);
    cancel_ = new QPushButton("Cancel");
    statusBar()->addWidget(status_);
    // The stretch of 1 gives the notice the spare width, while the permanent widgets keep to the
    // right end of the bar.
    statusBar()->addWidget(notice_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    // Both stay hidden until showTransfer finds a file being sent.
    progress_->hide();
    cancel_->hide();
    // showTransfer follows the cancel so that the bar, button and notice reflect the transfer's
    // new state at once.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (transfer_) transfer_->cancel();
        showTransfer();
    });

    connect(&session_, &ViewerSession::picture, this, [this](const QImage& image) { view_->showPicture(image); });
    // A drawn picture may also have a new place or size, so the placement is checked along with
    // the acknowledgement.
    connect(view_, &PictureView::drawn, this, [this] {
        session_.shown();
        reportPlacement();
    });
    connect(view_, &PictureView::placed, this, [this] { reportPlacement(); });
    connect(&session_, &ViewerSession::received, this, &ViewerWindow::onMessage);
    view_->setFocus();
    refreshStatus();
}

// The message is captured by value, because a menu entry is clicked long after the host message it
// was built from is gone.
QAction* ViewerWindow::addSend(QMenu* menu, const QString& title, Message message) {
    return menu->addAction(title, this, [this, message] { session_.send(message); });
}

void ViewerWindow::buildToolbar() {
    QToolBar* bar = addToolBar("Controls");
    bar->setMovable(false);
    // The bar, its boxes and its menu buttons refuse focus, so a click on them leaves the keyboard
    // with the picture view, which is given it at the end of the constructor.
    bar->setFocusPolicy(Qt::NoFocus);

    displays_ = new QComboBox;
    displays_->setToolTip("Display");
    displays_->setFocusPolicy(Qt::NoFocus);
    // activated fires only for a choice made by the user. currentIndexChanged would also fire when
    // onSnapshot refills the box, and would send the host's own selection back to it.
    connect(displays_, &QComboBox::activated, this, [this](int index) {
        session_.send(msg::select{displays_->itemData(index).toUInt()});
    });
    bar->addWidget(displays_);

    quality_ = new QComboBox;
    quality_->setToolTip("Quality");
    quality_->setFocusPolicy(Qt::NoFocus);
    for (const Quality q : qualities) quality_->addItem(qs(std::string(name(q))));
    // Index 1 is balanced. Setting it here changes only the box; no quality message is sent until
    // the user chooses one.
    quality_->setCurrentIndex(1);
    connect(quality_, &QComboBox::activated, this,
            [this](int index) { session_.send(msg::quality{qualities[index]}); });
    bar->addWidget(quality_);

    QAction* pause = bar->addAction("Pause");
    pause->setCheckable(true);
    connect(pause, &QAction::toggled, this, [this](bool on) { session_.send(msg::paused{on}); });

    bar->addAction("Copy text from the computer", this,
                   [this] { session_.send(msg::action{SystemAction::copyText}); });

    // Builds a button that opens its menu on a plain click. onShow runs just before the menu
    // appears, which is where a fresh list is requested; an empty function means the menu is
    // fixed.
    const auto menuButton = [&](const QString& title, QMenu* menu, std::function<void()> onShow) {
        auto* button = new QToolButton;
        button->setText(title);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setFocusPolicy(Qt::NoFocus);
        if (onShow) connect(menu, &QMenu::aboutToShow, this, onShow);
        bar->addWidget(button);
    };
    // The disabled entry stands in until the first reply. On later openings the previous list is
    // shown until onMessage replaces it.
    appsMenu_ = new QMenu(this);
    appsMenu_->addAction("Asking the computer…")->setEnabled(false);
    menuButton("Applications", appsMenu_, [this] { session_.send(msg::action{SystemAction::launchList}); });
    shortcutsMenu_ = new QMenu(this);
    shortcutsMenu_->addAction("Asking the computer…")->setEnabled(false);
    menuButton("Shortcuts", shortcutsMenu_, [this] { session_.send(msg::action{SystemAction::menu}); });
    auto* system = new QMenu(this);
    for (const auto& item : systemActions) addSend(system, item.title, msg::action{item.action});
    menuButton("System", system, nullptr);

    QAction* sound = bar->addAction("Sound");
    sound->setCheckable(true);
    connect(sound, &QAction::toggled, this, [this](bool on) {
        if (on && !sound_) sound_ = SoundOutput::open();
        if (on && !sound_) notice_->setText("No sound server here to play the computer's sound.");
        // Destroying the output ends playback here; onMessage then ignores audio that is still on
        // its way.
        if (!on) sound_.reset();
        session_.send(msg::sound{on});
    });

    bar->addAction("Send file…", this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, "Send a file to the computer");
        // The path is empty when the dialog was cancelled.
        if (!path.isEmpty()) sendFile(path);
    });
    QAction* stats = bar->addAction("Statistics");
    stats->setCheckable(true);
    connect(stats, &QAction::toggled, this, [this](bool on) {
        showStats_ = on;
        refreshStatus();
    });
    // The frame rate and round trip change without any message arriving, so they need a timer of
    // their own to be redrawn. It ticks all the time but does work only while statistics are
    // shown.
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, [this] {
        if (showStats_) refreshStatus();
    });
    tick->start(1000);
}

// Handles each message that is not a frame. All but audio are first reported as a line of text,
// including those the transfer goes on to consume.
void ViewerWindow::onMessage(const Message& message) {
    if (!std::holds_alternative<msg::audio>(message)) emit report(qs(encode(message)));
    // A message the transfer recognises as its own stops here, and the progress is redrawn from
    // the state it left.
    if (transfer_ && transfer_->handle(message)) {
        showTransfer();
        return;
    }
    // Message types without a branch below fall through and change nothing in the window.
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::snapshot>) {
                onSnapshot(m.state);
            } else if constexpr (std::is_same_v<T, msg::notice>) {
                notice_->setText(qs(m.text));
            } else if constexpr (std::is_same_v<T, msg::captureError>) {
                notice_->setText(qs(m.text));
            } else if constexpr (std::is_same_v<T, msg::position>) {
                view_->showPointer(Point{m.x, m.y});
            } else if constexpr (std::is_same_v<T, msg::audio>) {
                if (sound_) sound_->play(m.samples);
            } else if constexpr (std::is_same_v<T, msg::clipboard>) {
                QApplication::clipboard()->setText(qs(m.text));
                QMessageBox::information(this, "Text from the computer", qs(m.text));
            } else if constexpr (std::is_same_v<T, msg::apps>) {
                appsMenu_->clear();
                for (const auto& app : m.list) addSend(appsMenu_, qs(app.name), msg::open{app.id});
                if (m.list.empty()) appsMenu_->addAction("No applications")->setEnabled(false);
            } else if constexpr (std::is_same_v<T, msg::menu>) {
                shortcutsMenu_->clear();
                // The app name from the latest snapshot is stored in each entry as the menu is
                // built, so a shortcut stays tied to that app even if another comes to the front
                // before the click. Without a snapshot the name is empty.
                const std::string app = state_ ? state_->app : std::string();
                for (const auto& item : m.items)
                    addSend(shortcutsMenu_, qs(item.title), msg::scopedKey{{item.key, item.modifiers}, app});
                if (m.items.empty()) shortcutsMenu_->addAction("No shortcuts")->setEnabled(false);
            }
        },
        message);
}

// The box is rebuilt from scratch for every snapshot, since displays may have come, gone or been
// renamed. Each entry carries the screen's id as its data, which is what a selection sends; the
// index is only a position in the box.
void ViewerWindow::onSnapshot(const Snapshot& state) {
    state_ = state;
    displays_->clear();
    for (const auto& screen : state.screens) {
        displays_->addItem(qs(screen.name), QVariant::fromValue(screen.id));
        if (screen.id == state.selected) {
            displays_->setCurrentIndex(displays_->count() - 1);
            view_->setDisplaySize(static_cast<double>(screen.width), static_cast<double>(screen.height));
        }
    }
    // With one display or none there is nothing to choose.
    displays_->setEnabled(state.screens.size() > 1);
    refreshStatus();
}

// Builds the line afresh from the last snapshot and the session's counters. With an app named
// Mail, control and files allowed and capture working, it begins “Mail · control on · files on”.
// Before the first snapshot it says that it is connecting.
void ViewerWindow::refreshStatus() {
    QStringList parts;
    if (state_) {
        if (!state_->app.empty()) parts << qs(state_->app);
        parts << (state_->input ? "control on" : "control off");
        if (state_->files) parts << "files on";
        if (state_->clipboard) parts << "clipboard on";
        if (state_->audio) parts << "sound allowed";
        if (!state_->capture) parts << "no screen recording";
        if (state_->battery) parts << QString("battery %1%").arg(*state_->battery);
    } else {
        parts << "connecting…";
    }
    if (session_.usingJpeg()) parts << "JPEG";
    if (showStats_)
        parts << QString("%1 frames/s, round trip %2 ms")
                     .arg(session_.framesPerSecond(), 0, 'f', 0)
                     .arg(session_.roundTripMs(), 0, 'f', 1);
    status_->setText(parts.join(" · "));
}

// Only one transfer runs at a time. A finished, failed or cancelled one is kept so its result can
// still be shown, and is replaced by the next file.
void ViewerWindow::sendFile(const QString& path) {
    if (transfer_ && transfer_->state() == FileSender::State::sending) {
        notice_->setText("Wait for the file under way, or cancel it.");
        return;
    }
    try {
        // If the constructor throws, the assignment does not happen: transfer_ keeps its earlier
        // value and the reason is shown as a notice.
        transfer_ = std::make_unique<FileSender>(path.toStdString(), [this](const Message& m) { session_.send(m); });
    } catch (const std::exception& error) {
        notice_->setText(qs(error.what()));
        return;
    }
    showTransfer();
}

// Call this after anything that may change the transfer; it does nothing before the first file.
void ViewerWindow::showTransfer() {
    if (!transfer_) return;
    const bool sending = transfer_->state() == FileSender::State::sending;
    progress_->setVisible(sending);
    cancel_->setVisible(sending);
    progress_->setRange(0, 1000);
    // Progress is in thousandths, which keeps large byte counts out of the bar's int range:
    // 3,000,000 of 12,000,000 bytes gives 250. The lower bound of 1 avoids dividing by zero for an
    // empty file.
    progress_->setValue(static_cast<int>(1000.0 * static_cast<double>(transfer_->acknowledged()) /
                                         static_cast<double>(std::max<std::int64_t>(1, transfer_->size()))));
    const QString name = qs(transfer_->name());
    switch (transfer_->state()) {
        case FileSender::State::sending: notice_->setText("Sending “" + name + "”…"); break;
        case FileSender::State::done: notice_->setText("“" + name + "” arrived."); break;
        case FileSender::State::failed: notice_->setText(qs(transfer_->failure())); break;
        case FileSender::State::cancelled: notice_->setText("“" + name + "” cancelled."); break;
    }
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Takes the first local file in the drop. Other URLs, such as web links, are accepted by
// dragEnterEvent but passed over here.
void ViewerWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            sendFile(url.toLocalFile());
            break;  // one file at a time, as the host receives them
        }
    }
}

// Moving the window leaves the picture's place inside the view unchanged but shifts its global
// coordinates, so the view alone would not notice.
void ViewerWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    reportPlacement();
}

// Several events lead here, often with nothing changed, so the last rectangle is remembered and
// only a different one is emitted.
void ViewerWindow::reportPlacement() {
    const Rect r = view_->pictureRect();
    // No width means there is no picture area to report yet.
    if (r.width <= 0) return;
    const QRect onScreen(view_->mapToGlobal(QPoint(static_cast<int>(r.x), static_cast<int>(r.y))),
                         QSize(static_cast<int>(r.width), static_cast<int>(r.height)));
    if (onScreen == reported_) return;
    reported_ = onScreen;
    emit pictureMoved(onScreen);
}

}  // namespace tidewell::device
