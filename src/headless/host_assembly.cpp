#include "headless/host_assembly.h"

#include <QHostInfo>

#include "files/receiving_folder.h"
#include "headless/adapters.h"
#include "identity/host_identity.h"
#include "secrets/file_store.h"
#include "secrets/libsecret_store.h"
#include "vault/vault.h"

namespace tidewell {
namespace {

HostKeys keysOf(const HostIdentity& identity) { return {identity.identity, identity.pin}; }

// The name devices reach this computer by on the local network: its mDNS name.
std::string localHostName() {
    std::string name = QHostInfo::localHostName().toStdString();
    if (!name.empty() && name.find('.') == std::string::npos) name += ".local";
    return name;
}

}  // namespace

HostAssembly::HostAssembly(QObject* context, bool localTest, std::optional<std::string> secrets)
    : loop_(context) {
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
        .desktop = desktop_,
        .clipboard = clipboard_,
        .inhibitor = inhibitor_,
        .urls = browser_,
        .applications = applications_,
        .makeCapture = [] { return std::make_shared<AbsentCapture>(); },
        .receiveFile = [](const std::string& name, std::int64_t size, const Uuid& id)
            -> std::shared_ptr<IncomingFile> {
            return std::make_shared<ReceivedFile>(name, size, id, receivingFolder());
        },
        .input = std::make_shared<AbsentInput>(),
        .player = std::make_shared<AbsentSound>(),
        .intercom = std::make_shared<AbsentIntercom>(),
        .hostName = localHostName(),
        .computerName = QHostInfo::localHostName().toStdString(),
    };
}

}  // namespace tidewell
