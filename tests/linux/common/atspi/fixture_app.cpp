// A small Qt Widgets application for the accessibility tests: File, Edit and Window menus with
// shortcuts, a password field (focused at start) and a plain field. It reports on standard
// output when it is ready, when focus moves and what each field holds. Started with
// --commands, the line "stall" on its standard input makes it stop answering readers for a
// while, at the next question for the name of its first menu item ("armed", then "stalling").
#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <cstdio>
#include <string_view>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void add(QMenu* menu, const QString& title, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(title);
    if (!keys.isEmpty()) action->setShortcut(keys);
}

std::atomic<bool> armed{false};

// The File menu's first item, "Stall": once armed, the next question for its name holds the
// whole application (its accessibility answers come from this thread) for 20 seconds.
class StallingItem : public QAccessibleObject {
public:
    explicit StallingItem(QAction* action) : QAccessibleObject(action) {}
    QAccessibleInterface* parent() const override {
        const auto* action = static_cast<QAction*>(object());
        const QList<QObject*> menus = action->associatedObjects();
        return menus.isEmpty() ? nullptr : QAccessible::queryAccessibleInterface(menus.front());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return {};
        if (armed.exchange(false)) {
            say("stalling");
            QThread::sleep(20);
        }
        return static_cast<QAction*>(object())->text();
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override { return {}; }
};

QAccessibleInterface* stallingFactory(const QString&, QObject* object) {
    if (auto* action = qobject_cast<QAction*>(object); action && action->objectName() == "stall")
        return new StallingItem(action);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("tidewell-fixture");

    QAccessible::installFactory(stallingFactory);
    // Standard input carries commands only when asked to: otherwise it may be anything the
    // starting program left there, even closed (and its number reused by the X connection).
    std::unique_ptr<QSocketNotifier> commands;
    if (argc > 1 && std::string_view(argv[1]) == "--commands") {
        commands = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(commands.get(), &QSocketNotifier::activated, [&] {
            char line[64];
            const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
            if (n <= 0) {
                commands->setEnabled(false);
                return;
            }
            if (std::string_view(line, static_cast<std::size_t>(n)).starts_with("stall")) {
                armed = true;
                say("armed");
            }
        });
    }

    QMainWindow window;
    window.setWindowTitle("Tidewell fixture");
    QMenu* file = window.menuBar()->addMenu("File");
    file->addAction("Stall")->setObjectName("stall");
    add(file, "New", QKeySequence("Ctrl+N"));
    add(file, "Save As…", QKeySequence("Ctrl+Shift+S"));
    // Items without shortcuts, offered nowhere; they give a reader after "Stall" more to ask.
    for (int i = 1; i <= 8; ++i) add(file, QString("Recent %1").arg(i));
    file->addSeparator();
    add(file, "Quit", QKeySequence("Ctrl+Q"));
    QMenu* edit = window.menuBar()->addMenu("Edit");
    add(edit, "Copy", QKeySequence("Ctrl+C"));
    add(edit, "Find Next", QKeySequence("Ctrl+Alt+G"));
    add(edit, "Select Block", QKeySequence("Meta+B"));
    add(edit, "Reload", QKeySequence("F5"));
    QMenu* windows = window.menuBar()->addMenu("Window");
    add(windows, "Minimise", QKeySequence("Ctrl+M"));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* password = new QLineEdit;
    password->setObjectName("password");
    password->setEchoMode(QLineEdit::Password);
    auto* plain = new QLineEdit;
    plain->setObjectName("plain");
    layout->addWidget(password);
    layout->addWidget(plain);
    window.setCentralWidget(central);
    QObject::connect(password, &QLineEdit::textChanged, [](const QString& text) { say("password:" + text); });
    QObject::connect(plain, &QLineEdit::textChanged, [](const QString& text) { say("plain:" + text); });
    QObject::connect(&app, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        if (now) say("focus:" + now->objectName());
    });

    window.resize(400, 200);
    window.show();
    QTimer::singleShot(0, [&] {
        window.activateWindow();
        password->setFocus();
        say("ready");
    });
    return app.exec();
}
