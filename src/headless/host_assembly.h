#pragma once
// Every piece the controller drives on this machine, owned in one place for the life of the
// terminal host: the Qt loop and network, the secret store, links, file receiving, and the
// desktop pieces (see absent_parts.h for those not wired yet).
#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/absent_parts.h"
#include "loop/qt_loop.h"
#include "net/qt_network.h"
#include "platform/secret_store.h"
#include "sharing/sharing.h"

namespace tidewell {

class HostAssembly {
public:
    // `secrets`: a folder for the file store, else the Secret Service. In local test mode
    // without `secrets` the paired devices live in memory only, so a throw-away identity never
    // leaves devices in the keyring that the real identity would then refuse.
    HostAssembly(QObject* context, bool localTest, std::optional<std::string> secrets);
    ~HostAssembly();

    SharingParts parts();
    Sharing::Read read();
    Sharing::Write write();
    Loop& loop() { return loop_; }

private:
    QtLoop loop_;
    QtNetwork network_;
    std::unique_ptr<SecretStore> store_;  // none: in memory
    std::vector<Endpoint> memory_;
    AbsentDesktop desktop_;
    AbsentClipboard clipboard_;
    AbsentInhibitor inhibitor_;
    AbsentBrowser browser_;
    AbsentApplications applications_;
};

}  // namespace tidewell
