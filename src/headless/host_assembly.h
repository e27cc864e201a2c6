#pragma once
// Every piece the controller drives on this machine, owned in one place for the life of the
// terminal host (and of the desktop application): the Qt loop and network, the secret store,
// links, file receiving, the session seams, the X displays with their capture and the input
// injector, and stand-ins where there is no X display or a piece is not wired yet (absent_parts.h).
#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/absent_parts.h"
#include "capture/x11_displays.h"
#include "linux/desktop_input/desktop_input.h"
#include "loop/qt_loop.h"
#include "net/qt_network.h"
#include "platform/secret_store.h"
#include "session/logind_inhibitor.h"
#include "session/xdg_url_opener.h"
#include "sharing/sharing.h"

namespace tidewell {

class HostAssembly {
public:
    // `secrets`: a folder for the file store, else the Secret Service. In local test mode
    // without `secrets` the paired devices live in memory only, so a throw-away identity never
    // leaves devices in the keyring that the real identity would then refuse.
    // Needs a QGuiApplication (the clipboard); the X display is the one of $DISPLAY, if any.
    HostAssembly(QObject* context, bool localTest, std::optional<std::string> secrets);
    ~HostAssembly();

    SharingParts parts();
    Sharing::Read read();
    Sharing::Write write();
    Loop& loop() { return loop_; }

private:
    CaptureRunFactory captureRuns();

    QtLoop loop_;
    QtNetwork network_;
    std::unique_ptr<SecretStore> store_;  // none: in memory
    std::vector<Endpoint> memory_;
    std::shared_ptr<X11Displays> displays_;  // none without an X display
    std::unique_ptr<DesktopInput> desktopInput_;  // none without an X display
    std::unique_ptr<DesktopState> desktop_;
    std::unique_ptr<AppLauncher> launcher_;
    std::shared_ptr<InputControl> input_;
    std::unique_ptr<Clipboard> clipboard_;
    LogindInhibitor inhibitor_;
    XdgUrlOpener browser_;
};

}  // namespace tidewell
