#include "headless/host_assembly.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>

#include "capture/x11_screen_source.h"
#include "files/receiving_folder.h"
#include "identity/host_identity.h"
#include "secrets/file_store.h"
#include "secrets/libsecret_store.h"
#include "session/host_names.h"
#include "session/qt_clipboard.h"
#include "vault/vault.h"
#include "video/turbojpeg_writer.h"
#include "video/x264_compressor.h"
#include "wiring/input_parts.h"
#include "wiring/link_file_parts.h"
#include "wiring/media_parts.h"

namespace tidewell {
namespace {

HostKeys keysOf(const HostIdentity& identity) { return {identity.identity, identity.pin}; }

// DISPLAY alone is not enough: with DISPLAY=:0 but Qt on its offscreen platform this is false, as
// it is for an empty DISPLAY. Qt's platform name is known only once the QGuiApplication exists.
bool x11Display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && QGuiApplication::platformName() == QStringLiteral("xcb");
}

}  // namespace

HostAssembly::HostAssembly(QObject* context, bool localTest, std::optional<std::string> secrets)
    : loop_(context) {
    if (x11Display()) {
        displays_ = std::make_shared<X11Displays>();
        desktopInput_ = DesktopInput::open(loop_, *displays_, [] () -> std::optional<std::string> {
            const QString text = QGuiApplication::clipboard()->text();
            // A null QString means the clipboard offers no text and becomes nullopt; text that is
            // present but empty passes on as an empty string.
            if (text.isNull()) return std::nullopt;
            return text.toStdString();
        });
    }
    if (desktopInput_) {
        const Input::Platform platform = desktopInput_->platform();
        auto input = Input::create(platform);
        desktop_ = std::make_unique<DesktopPart>(input, *displays_);
        launcher_ = std::make_unique<LauncherPart>(platform.applications);
        input_ = std::make_shared<InputPart>(input);
    } else {
        desktop_ = std::make_unique<AbsentDesktop>();
        launcher_ = std::make_unique<AbsentLauncher>();
        input_ = std::make_shared<AbsentInput>();
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        clipboard_ = std::make_unique<QtClipboard>();
    } else {
        clipboard_ = std::make_unique<AbsentClipboard>();
    }
    // A given folder wins even in local test mode. Without one, local test mode leaves store_
    // null, which the methods below take as "keep it in memory".
    if (secrets) {
        store_ = std::make_unique<FileSecretStore>(*secrets);
    } else if (!localTest) {
        store_ = std::make_unique<LibsecretStore>();
    }
}

HostAssembly::~HostAssembly() = default;

Sharing::Read HostAssembly::read() {
    // Returns a copy of the list, which starts empty and lasts as long as this object.
    if (!store_) return [this] { return memory_; };
    return [this] { return Vault::read(*store_); };
}

Sharing::Write HostAssembly::write() {
    // Each write replaces the whole list, so it must hold every device to keep, not just the new
    // one.
    if (!store_) return [this](const std::vector<Endpoint>& list) { memory_ = list; };
    return [this](const std::vector<Endpoint>& list) { Vault::write(*store_, list); };
}

CaptureRunFactory HostAssembly::captureRuns() {
    if (!displays_) return [] { return std::make_shared<AbsentCapture>(); };
    CaptureServices services;
    services.loop = &loop_;
    services.displays = displays_;
    services.screens = std::make_shared<X11ScreenSource>();
    services.compressors = x264Compressors();
    services.jpegWriters = turboJpegWriters();
    // The namespace is needed: inside this method the bare name finds the member, which takes no
    // arguments.
    return tidewell::captureRuns(std::move(services));
}

SharingParts HostAssembly::parts() {
    // May be null. The lambda below copies this plain pointer, so it is valid only while store_
    // lives.
    SecretStore* store = store_.get();
    return SharingParts{
        .loop = loop_,
        .network = network_,
        .makeLink = [this](std::shared_ptr<Connection> connection, const Endpoint& accepting)
            -> std::shared_ptr<PeerLink> {
            return std::make_shared<LinkPeer>(std::move(connection), accepting, loop_);
        },
        .loadIdentity = [store] {
            // Without a store there is no saved identity to load, so this always throws;
            // makeIdentity needs no store and generates a new key on each call.
            if (!store) throw IdentityFailure();
            return keysOf(HostIdentity::load(*store));
        },
        .makeIdentity = [] { return keysOf(HostIdentity(SigningKey::generate())); },
        .desktop = *desktop_,
        .clipboard = *clipboard_,
        .inhibitor = inhibitor_,
        .urls = browser_,
        .applications = *launcher_,
        .makeCapture = captureRuns(),
        .receiveFile = [](const std::string& name, std::int64_t size, const Uuid& id)
            -> std::shared_ptr<IncomingFile> {
            // The folder is looked up for each file, not once when the parts are made.
            return std::make_shared<ReceivedFile>(name, size, id, receivingFolder());
        },
        .input = input_,
        .player = std::make_shared<AbsentSound>(),
        .intercom = std::make_shared<AbsentIntercom>(),
        .hostName = networkHostName(),
        .computerName = computerName(),
    };
}

}  // namespace tidewell
