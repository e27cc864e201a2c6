// A small Qt Widgets application for the accessibility tests: File, Edit and Window menus with
// shortcuts, a password field (focused at start) and a plain field. It reports on standard
// output when it is ready, when focus moves and what each field holds.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Flushed after each line: standard output to a pipe is block-buffered, and a reader at the other
// end would otherwise wait for lines that were already printed.
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The action gets no handler, so choosing it does nothing in the program. An empty key sequence,
// as for "Recent", leaves the action without a shortcut.
void add(QMenu* menu, const QString& title, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(title);
    if (!keys.isEmpty()) action->setShortcut(keys);
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, since Qt reads the variable while its accessibility
    // support starts up.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("tidewell-fixture");

    QMainWindow window;
    window.setWindowTitle("Tidewell fixture");
    QMenu* file = window.menuBar()->addMenu("File");
    add(file, "New", QKeySequence("Ctrl+N"));
    add(file, "Save As…", QKeySequence("Ctrl+Shift+S"));
    add(file, "Recent");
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
    // textChanged carries the real text, not the masked one the field shows, and fires on each
    // change: typing "ab" prints "password:a" and then "password:ab".
    QObject::connect(password, &QLineEdit::textChanged, [](const QString& text) { say("password:" + text); });
    QObject::connect(plain, &QLineEdit::textChanged, [](const QString& text) { say("plain:" + text); });
    // Connected before the window is shown, so the first focus change is reported too. `now` is
    // null when focus leaves the application, and nothing is printed then.
    QObject::connect(&app, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        if (now) say("focus:" + now->objectName());
    });

    window.resize(400, 200);
    window.show();
    // Queued until exec() runs the event loop, after show(). "ready" is printed once focus has
    // been asked for; the captured locals stay valid because main does not return before exec()
    // does.
    QTimer::singleShot(0, [&] {
        window.activateWindow();
        password->setFocus();
        say("ready");
    });
    return app.exec();
}
