#pragma once
// The whole desktop application over one controller: the Linux pieces, the controller, its
// binding to the window, and the shell. main() runs one; tests and benchmarks run several.
#include <QSettings>
#include <memory>

#include "app/own_windows.h"
#include "app/sharing_port.h"
#include "app/shell.h"
#include "host/host_assembly.h"

namespace tidewell::app {

class HostApplication {
public:
    // `desktop`: the one chosen at start. localTest: loopback test mode (throw-away identity,
    // nothing stored, no polling).
    HostApplication(QObject* context, DesktopKind desktop, bool localTest, QSettings& settings, bool reduceMotion,
                    QString program);
    // Stops sharing and lets closed connections go before their owner does.
    ~HostApplication();

    Shell& shell() { return *shell_; }
    SharingPort& port() { return *port_; }
    Sharing& sharing() { return *sharing_; }

private:
    OwnWindows windows_;  // before the assembly, which reads it
    HostAssembly assembly_;
    std::unique_ptr<IntercomPanel> intercom_;
    std::shared_ptr<Sharing> sharing_;
    std::unique_ptr<SharingPort> port_;
    std::unique_ptr<Shell> shell_;
};

// Registers the QML types once per process; call before the first HostApplication.
void registerTypes();

}  // namespace tidewell::app
