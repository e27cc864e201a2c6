#include "headless/host_assembly.h"

#include <QGuiApplication>

#include <cstdlib>

#include "files/receiving_folder.h"
#include "wiring/adapters.h"
#include "identity/host_identity.h"
#include "secrets/file_store.h"
#include "secrets/libsecret_store.h"
#include "session/host_names.h"
#include "session/qt_clipboard.h"
#include "vault/vault.h"

namespace tidewell {
namespace {

HostKeys keysOf(const HostIdentity& identity) { return {identity.identity, identity.pin}; }

bool x11Display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && QGuiApplication::platformName() == QStringLiteral("xcb");
}

}  // namespace

HostAssembly::HostAssembly(QObject* context, bool localTest, std::optional<std::string> secrets)
    : loop_(context) {
    if (x11Display()) {
        auto x11 = std::make_unique<X11Desktop>(loop_);
        x11_ = x11.get();
        desktop_ = std::move(x11);
    } else {
        desktop_ = std::make_unique<AbsentDesktop>();
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        clipboard_ = std::make_unique<QtClipboard>();
    } else {
        clipboard_ = std::make_unique<AbsentClipboard>();
    }
    if (secrets) {
        store_ = std::make_unique<FileSecretStore>(*secrets);
    } else if (!localTest) {
        store_ = std::make_unique<LibsecretStore>();
    }
}

HostAssembly::~HostAssembly() = default;

Sharing::Read HostAssembly::read() {
    if (!store_) return [this] { return memory_; };
    return [this] { return Vault::read(*store_); };
}

Sharing::Write HostAssembly::write() {
    if (!store_) return [this](const std::vector<Endpoint>& list) { memory_ = list; };
    return [this](const std::vector<Endpoint>& list) { Vault::write(*store_, list); };
}

SharingParts HostAssembly::parts() {
    SecretStore* store = store_.get();
    return SharingParts{
        .loop = loop_,
        .network = network_,
        .makeLink = [this](std::shared_ptr<Connection> connection, const Endpoint& accepting)
            -> std::shared_ptr<PeerLink> {
            return std::make_shared<LinkPeer>(std::move(connection), accepting, loop_);
        },
        .loadIdentity = [store] {
            if (!store) throw IdentityFailure();
            return keysOf(HostIdentity::load(*store));
        },
        .makeIdentity = [] { return keysOf(HostIdentity(SigningKey::generate())); },
        .desktop = *desktop_,
        .clipboard = *clipboard_,
        .inhibitor = inhibitor_,
        .urls = browser_,
        .applications = applications_,
        .makeCapture = [x11 = x11_]() -> std::shared_ptr<CaptureRun> {
            if (x11) return x11->newCapture();
            return std::make_shared<AbsentCapture>();
        },
        .receiveFile = [](const std::string& name, std::int64_t size, const Uuid& id)
            -> std::shared_ptr<IncomingFile> {
            return std::make_shared<ReceivedFile>(name, size, id, receivingFolder());
        },
        .input = std::make_shared<AbsentInput>(),
        .player = std::make_shared<AbsentSound>(),
        .intercom = std::make_shared<AbsentIntercom>(),
        .hostName = networkHostName(),
        .computerName = computerName(),
    };
}

}  // namespace tidewell
