// A Wayland client of the GNOME tests: a full-screen window on the screen named by the first
// argument, painted in the colour of the second, that prints what reaches it, one line each:
//   ready WIDTH HEIGHT        once it is shown and has the keyboard
//   move X Y | press B X Y | release B X Y   (window pixels, B = left/right)
//   wheel ANGLE_X ANGLE_Y PIXEL_X PIXEL_Y
//   key SCANCODE TEXT         a key press (SCANCODE is the XKB key code, evdev + 8)
//   paste TEXT                Control+V: the clipboard's text
// Text is printed as hexadecimal UTF-8, so that any character survives the pipe.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QWheelEvent>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString hex(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }

QString buttonName(Qt::MouseButton button) { return button == Qt::RightButton ? "right" : "left"; }

class Probe : public QRasterWindow {
public:
    Probe(QColor colour, QScreen* target) : colour_(colour), target_(target) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), colour_); }
    void focusInEvent(QFocusEvent*) override { announce(); }
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        // mutter maps a new window where it likes; once mapped it goes full screen on the target.
        if (isExposed() && !(windowStates() & Qt::WindowFullScreen)) {
            if (target_) setScreen(target_);
            showFullScreen();
        }
        announce();
    }
    void resizeEvent(QResizeEvent*) override { announce(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        say(QString("move %1 %2").arg(e->position().x()).arg(e->position().y()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        say(QString("press %1 %2 %3").arg(buttonName(e->button())).arg(e->position().x()).arg(e->position().y()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        say(QString("release %1 %2 %3").arg(buttonName(e->button())).arg(e->position().x()).arg(e->position().y()));
    }
    void wheelEvent(QWheelEvent* e) override {
        say(QString("wheel %1 %2 %3 %4")
                .arg(e->angleDelta().x())
                .arg(e->angleDelta().y())
                .arg(e->pixelDelta().x())
                .arg(e->pixelDelta().y()));
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_V && (e->modifiers() & Qt::ControlModifier)) {
            say("paste " + hex(QGuiApplication::clipboard()->text()));
            return;
        }
        say(QString("key %1 %2").arg(e->nativeScanCode()).arg(hex(e->text())));
    }

private:
    void announce() {
        if (announced_ || !isExposed() || !isActive() || !(windowStates() & Qt::WindowFullScreen)) return;
        if (target_ && size() != target_->size()) return;
        announced_ = true;
        say(QString("ready %1 %2").arg(width()).arg(height()));
    }
    QColor colour_;
    QScreen* target_;
    bool announced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication app(argc, argv);
    const QString screenName = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    QScreen* target = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == screenName) target = screen;
    Probe probe(QColor(argc > 2 ? argv[2] : "#3060c0"), target);
    probe.resize(200, 150);
    probe.show();
    return app.exec();
}
