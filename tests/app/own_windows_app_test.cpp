// The desktop application with a paired device connected over TLS, on the test X server: the
// application's window is black in the frames the device receives, and the device's clicks and
// key strokes aimed at it change nothing, while the same input reaches another program's window.
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <xcb/xcb.h>

#include "app/password_dialog.h"
#include "app_harness.h"
#include "decoding/decoding.h"
#include "device/device_link.h"
#include "linux/x11/capture/test_desktop.h"

namespace tidewell::app::testing {
namespace {

using tidewell::testing::Image;

// The device's end of a session on its own thread: it acknowledges every frame, keeps the
// frames and sends what the test queues.
class DeviceSession {
public:
    explicit DeviceSession(std::unique_ptr<device::DeviceLink> link) : link_(std::move(link)) {
        thread_ = std::thread([this] { run(); });
    }
    ~DeviceSession() {
        quit_ = true;
        thread_.join();
    }
    void send(Message message) {
        std::lock_guard lock(mutex_);
        outgoing_.push_back(std::move(message));
    }
    std::vector<Bytes> frames() {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    bool heard(const std::string& line) {
        std::lock_guard lock(mutex_);
        return said_.find(line + "\n") != std::string::npos;
    }
    // How the link failed, and every message the host sent.
    std::string failure() {
        std::lock_guard lock(mutex_);
        return failure_ + "\n" + said_;
    }

private:
    void run() {
        try {
            while (!quit_) {
                std::deque<Message> sending;
                {
                    std::lock_guard lock(mutex_);
                    sending.swap(outgoing_);
                }
                for (Message& message : sending) link_->send(Packet(std::move(message)));
                auto packet = link_->receive(std::chrono::milliseconds(20));
                if (!packet) continue;
                if (!packet->frame()) {
                    std::lock_guard lock(mutex_);
                    if (const Message* message = packet->message()) said_ += encode(*message) + "\n";
                    continue;
                }
                link_->send(Packet(Message(msg::frameSeen{})));
                std::lock_guard lock(mutex_);
                frames_.push_back(packet->frame()->bytes);
            }
        } catch (const std::exception& error) {
            std::lock_guard lock(mutex_);
            failure_ = error.what();
        }
    }

    std::unique_ptr<device::DeviceLink> link_;
    std::atomic<bool> quit_ = false;
    std::mutex mutex_;
    std::deque<Message> outgoing_;
    std::vector<Bytes> frames_;
    std::string failure_;
    std::string said_;
    std::thread thread_;
};

// Another program's window that counts the presses and key strokes it receives.
class OtherProgram {
public:
    OtherProgram(int x, int y, int width, int height) {
        c_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen->white_pixel, 1,
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c_, window_);
        sync();
    }
    ~OtherProgram() {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        xcb_destroy_window(c_, window_);
        sync();
        xcb_disconnect(c_);
    }
    void focus(xcb_window_t window) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }
    void focusHere() { focus(window_); }
    int presses() {
        drain();
        return presses_;
    }
    int keys() {
        drain();
        return keys_;
    }

private:
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            const std::uint8_t kind = event->response_type & 0x7F;
            if (kind == XCB_BUTTON_PRESS) ++presses_;
            if (kind == XCB_KEY_PRESS) ++keys_;
            std::free(event);
        }
    }
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    int presses_ = 0;
    int keys_ = 0;
};

// Counts the key presses that reach the application's window.
class KeyCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

class OwnWindows : public AppHarness {
protected:
    // Pairs a device, approves it on the dashboard and connects it on its own listener.
    std::unique_ptr<DeviceSession> connectDevice() {
        shell_->tour().dismiss();
        sharing_->refresh();  // the displays and permissions, as the poll reads them outside test mode
        port_->start();
        if (!eventually([&] { return sharing_->invite().has_value(); })) return nullptr;
        const Endpoint invite = *sharing_->invite();
        std::atomic<bool> done = false;
        std::optional<Endpoint> granted;
        std::thread pairing([&] {
            try {
                auto link = device::DeviceLink::open({"127.0.0.1", invite.port, invite.pin, invite.key});
                link->send(Packet(Message(msg::pair{"Pad", "112233"})));
                while (auto packet = link->receive(std::chrono::seconds(10))) {
                    const Message* message = packet->message();
                    if (auto grant = message ? std::get_if<msg::grant>(message) : nullptr) {
                        granted = grant->endpoint;
                        break;
                    }
                }
            } catch (const std::exception&) {
            }
            done = true;
        });
        if (eventually([&] { return shell_->model().situation() == "request" || done; })) shell_->model().approve();
        eventually([&] { return done.load(); });
        pairing.join();
        if (!granted) return nullptr;

        std::unique_ptr<device::DeviceLink> link;
        done = false;
        std::thread hello([&] {
            try {
                link = device::DeviceLink::open({"127.0.0.1", granted->port, invite.pin, granted->key});
                link->send(Packet(Message(msg::hello{2})));
            } catch (const std::exception&) {
            }
            done = true;
        });
        eventually([&] { return done.load(); });
        hello.join();
        if (!link || !eventually([&] { return sharing_->active().has_value(); })) return nullptr;
        return std::make_unique<DeviceSession>(std::move(link));
    }

    // A bright desktop under everything, so that black means masked and nothing else; then a
    // device connected, watching, with keyboard and pointer control allowed on the host.
    void startSession() {
        const QRect d = display();
        desktop = std::make_unique<tidewell::testing::TestDesktop>(qgetenv("DISPLAY").toStdString());
        ASSERT_TRUE(desktop->ok());
        const auto background = desktop->show(d.x(), d.y(), tidewell::testing::solid(d.width(), d.height(), 230, 230, 230));
        desktop->lower(background);
        device = connectDevice();
        ASSERT_TRUE(device) << "no session";
        device->send(msg::paused{false});  // the device shows the screen: the capture starts
        sharing_->setAllowed(true);
        settle();
    }
    void TearDown() override {
        device.reset();
        desktop.reset();
        AppHarness::TearDown();
    }

    // The screen as the device sees it after the pointer moved to `at`: the newest picture of
    // every frame so far, decoded in order.
    std::optional<Image> pictureNow(QPointF at) {
        const std::size_t before = device->frames().size();
        aim(*device, at);
        if (!eventually([&] { return device->frames().size() > before; })) return std::nullopt;
        tidewell::testing::H264Decoder decoder;
        std::optional<Image> newest;
        for (const Bytes& frame : device->frames()) {
            for (Image& image : decoder.decode(frame)) newest = std::move(image);
        }
        return newest;
    }

    std::unique_ptr<tidewell::testing::TestDesktop> desktop;
    std::unique_ptr<DeviceSession> device;

    // The display's rectangle on the X screen: the whole screen of the test server.
    QRect display() { return window().screen()->geometry(); }

    // The device aims at a point of the screen, as a fraction of the shared display.
    void aim(DeviceSession& device, QPointF at) {
        const QRect d = display();
        device.send(msg::pointer{PointerAction::aim, (at.x() - d.x()) / d.width(), (at.y() - d.y()) / d.height()});
    }
    void click(DeviceSession& device, QPointF at) {
        aim(device, at);
        device.send(msg::pointer{PointerAction::click, 0, 0});
    }

    QQuickItem* toggle(const QString& text) {
        QQuickItem* found = nullptr;
        visit(window().contentItem(), [&](QQuickItem* item) {
            if (!found && item->property("text").toString() == text && item->property("checked").isValid()) found = item;
        });
        return found;
    }
};

// Share of the pixels of `area` (screen coordinates) that are black in the picture.
double blackShare(const Image& picture, QRect area, QRect display) {
    const double scale = double(picture.width) / display.width();
    const QRect inPicture(int(std::ceil((area.x() - display.x()) * scale)), int(std::ceil((area.y() - display.y()) * scale)),
                          int(area.width() * scale), int(area.height() * scale));
    const QRect inside = inPicture.intersected(QRect(0, 0, picture.width, picture.height));
    if (inside.isEmpty()) return 0;
    long black = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const std::uint8_t* p = &picture.bgra[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4];
            if (std::max({p[0], p[1], p[2]}) < 24) ++black;
        }
    }
    return double(black) / (double(inside.width()) * inside.height());
}

TEST_F(OwnWindows, TheDeviceSeesTheApplicationsWindowBlackAndCannotOperateIt) {
    const QRect d = display();
    const QRect app = window().geometry();
    OtherProgram other(app.right() + 40, app.top() + 40, 200, 150);
    const QPointF otherCentre(app.right() + 140, app.top() + 115);
    ASSERT_TRUE(d.contains(otherCentre.toPoint())) << "the screen is too small for the window and another";
    startSession();

    const auto picture = pictureNow(otherCentre);
    ASSERT_TRUE(picture) << device->failure();
    EXPECT_GT(blackShare(*picture, app.adjusted(6, 6, -6, -6), d), 0.99) << "the application's window is in the video";
    EXPECT_LT(blackShare(*picture, QRect(app.right() + 60, app.bottom() - 60, 40, 40).intersected(d), d), 0.01);

    // A click on the clipboard switch through the picture changes nothing; one on another
    // program's window arrives, and as it came after, the first had its turn too.
    QQuickItem* clipboard = toggle("Share clipboard text on request");
    ASSERT_NE(clipboard, nullptr);
    const QPointF target = clipboard->mapToGlobal(QPointF(clipboard->width() - 20, clipboard->height() / 2));
    ASSERT_TRUE(app.contains(target.toPoint()));
    click(*device, target);
    click(*device, otherCentre);
    ASSERT_TRUE(eventually([&] { return other.presses() == 1; })) << device->failure();
    settle();
    EXPECT_FALSE(sharing_->clipboard()) << "the device switched clipboard sharing on";
    EXPECT_FALSE(clipboard->property("checked").toBool());

    // Key strokes while the application's window has the focus never reach it.
    KeyCounter keys;
    window().installEventFilter(&keys);
    other.focus(static_cast<xcb_window_t>(window().winId()));
    device->send(msg::key{49, 0});  // space: it would flip a focused switch
    device->send(msg::type{"x"});
    device->send(msg::ping{7});  // answered once the host has posted both
    ASSERT_TRUE(eventually([&] { return device->heard(R"({"pong":{"_0":7}})"); })) << device->failure();
    other.focusHere();
    device->send(msg::key{49, 0});
    ASSERT_TRUE(eventually([&] { return other.keys() >= 1; })) << device->failure();
    settle();
    EXPECT_EQ(keys.presses, 0);
    window().removeEventFilter(&keys);
}

// Windows that open while the device watches are black from the first picture that shows
// them: the owner's password dialog and the tray item's menu.
TEST_F(OwnWindows, WindowsThatOpenDuringTheSessionAreBlackToo) {
    startSession();
    const QRect d = display();
    ASSERT_TRUE(pictureNow(d.bottomRight() - QPointF(20, 20))) << device->failure();

    PasswordDialog prompt;
    prompt.ask("Send this computer’s microphone to Pad for up to two minutes.", "Password: ",
               [](std::optional<std::string>) {});
    QWindow* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(widget) && widget->isVisible()) dialog = widget->windowHandle();
    ASSERT_NE(dialog, nullptr);

    QMenu* menu = shell_->trayMenu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(d.right() - 400, d.bottom() - 300));
    ASSERT_NE(menu->windowHandle(), nullptr);

    struct Case { const char* what; QWindow* window; };
    const std::vector<Case> opened = {{"the password dialog", dialog}, {"the tray menu", menu->windowHandle()}};
    for (const Case& c : opened) ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window)) << c.what;
    settle();
    const auto picture = pictureNow(d.bottomRight() - QPointF(40, 40));
    ASSERT_TRUE(picture) << device->failure();
    for (const Case& c : opened)
        EXPECT_GT(blackShare(*picture, c.window->geometry().adjusted(4, 4, -4, -4), d), 0.99) << c.what << " is in the video";
    menu->close();
    prompt.withdraw();
}

}  // namespace
}  // namespace tidewell::app::testing
