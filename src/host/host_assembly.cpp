#include "host/host_assembly.h"

#include <QGuiApplication>

#include <cstdlib>

#include "linux/common/audio/pulse_system_audio.h"
#include "linux/common/audio/unavailable_audio.h"
#include "linux/common/auth/linux_owner_authentication.h"
#include "core/capture/capture.h"
#include "core/desktop/launcher_part.h"
#include "core/files/incoming.h"
#include "core/files/receiving_folder.h"
#include "core/identity/host_identity.h"
#include "core/input/input.h"
#include "core/link/link.h"
#include "linux/common/pipewire/pipewire_stream.h"
#include "linux/gnome/gnome_desktop.h"
#include "linux/x11/desktop/x11_desktop_backend.h"
#include "linux/kde/desktop/kde_desktop_backend.h"
#include "linux/wlroots/desktop/wlroots_desktop_backend.h"
#include "linux/common/secrets/file_store.h"
#include "linux/common/secrets/libsecret_store.h"
#include "linux/common/session/host_names.h"
#include "linux/common/session/qt_clipboard.h"
#include "host/screen_issue.h"
#include "core/sharing/desktop_status.h"
#include "core/sound/sound_player.h"
#include "core/vault/vault.h"
#include "linux/common/video/turbojpeg_writer.h"
#include "linux/common/video/x264_compressor.h"

namespace tidewell {
namespace {

// Narrows a stored or new identity to the two fields that the sharing parts take.
HostKeys keysOf(const HostIdentity& identity) { return {identity.identity, identity.pin}; }

// The X11 desktop needs Qt on the same X server: its clipboard and the host's own windows. A
// wlroots or KDE desktop is the compositor of $WAYLAND_DISPLAY and GNOME's is reached over the
// session bus, whatever Qt itself runs on.
std::unique_ptr<DesktopBackend> openBackend(DesktopKind kind, Loop& loop) {
    if (kind == DesktopKind::x11 && QGuiApplication::platformName() == QStringLiteral("xcb"))
        return x11::X11DesktopBackend::open(loop);
    if (kind == DesktopKind::wlroots) return wlroots::WlrootsDesktopBackend::open(loop);
    if (kind == DesktopKind::gnome) {
        // mutter's casts are nodes of the session's own PipeWire daemon.
        auto consumer = [](std::uint32_t node, const StreamSettings& settings, TaskQueue& queue,
                           StreamHandlers handlers) -> std::unique_ptr<ScreenStream> {
            return std::make_unique<common::PipeWireStream>(common::PipeWireTarget{node, -1}, settings, queue,
                                                            std::move(handlers));
        };
        // The consumer is passed in as a function, so the GNOME code gets its streams without
        // making the PipeWire class itself.
        return gnome::openGnomeDesktop(loop, consumer);
    }
    if (kind == DesktopKind::kde) return kde::KdeDesktopBackend::open(loop);
    return nullptr;
}

// Loopback test mode lets tests approve the intercom through a private pam.d (pam_permit); a host
// in that mode accepts devices on loopback only. Everywhere else the owner check is the desktop's.
std::unique_ptr<OwnerAuthentication> ownerCheck(Loop& loop, common::PasswordPrompt& prompt, bool localTest) {
    const char* testPam = std::getenv("TIDEWELL_TEST_PAM_DIR");
    // Both conditions are needed: outside local test mode the variable is ignored, and an empty
    // value counts as unset.
    if (localTest && testPam && *testPam) {
        common::PamSettings settings;
        settings.configDirectory = testPam;
        return common::pamOwnerAuthentication(loop, prompt, std::move(settings));
    }
    return common::desktopOwnerAuthentication(loop, prompt);
}

}  // namespace

HostAssembly::HostAssembly(QObject* context, DesktopKind desktop, bool localTest, std::optional<std::string> secrets,
                           PasswordPromptFactory prompt, OwnWindows ownWindows)
    : loop_(context), ownWindows_(std::move(ownWindows)) {
    // The sound server first: the desktop status's loopback list is its device list, so that
    // the loopback chosen for the device's microphone is the sink the player sounds on.
    pulse_ = common::PulseAudio::connect();
    // Two separate outputs, because the intercom and the microphone player each take ownership of
    // one.
    std::unique_ptr<AudioOutput> speakers;
    std::unique_ptr<AudioOutput> microphoneOutput;
    if (pulse_) {
        audioDevices_ = pulse_->devices();
        microphone_ = pulse_->microphone(loop_);
        speakers = pulse_->output("Tidewell intercom");
        microphoneOutput = pulse_->output("Tidewell device microphone");
    } else {
        audioDevices_ = std::make_shared<common::UnavailableDevices>();
        microphone_ = std::make_shared<common::UnavailableMicrophone>(loop_);
        speakers = std::make_unique<common::UnavailableOutput>();
        microphoneOutput = std::make_unique<common::UnavailableOutput>();
        soundIssue_ = noSoundServerText;
    }
    // The owner check is given a reference to the prompt, and the intercom one to the owner check,
    // so they are made in this order.
    prompt_ = prompt(loop_);
    owner_ = ownerCheck(loop_, *prompt_, localTest);
    player_ = SoundPlayer::create(loop_, std::move(microphoneOutput));
    intercom_ = Intercom::create({loop_, *owner_, *microphone_, *audioDevices_, std::move(speakers)});
    backend_ = openBackend(desktop, loop_);
    // Takes the wanted kind along with whether it opened, since a null backend alone does not tell
    // a missing desktop from one that failed to open.
    screenIssue_ = screenIssueOf(desktop, backend_ != nullptr);
    // The backend's own clipboard is preferred; it may have none, and then the next test decides.
    if (backend_) clipboard_ = backend_->clipboard();
    // The cast fails for a plain QCoreApplication as well as for no application at all, and Qt's
    // clipboard needs the GUI one.
    if (!clipboard_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        clipboard_ = std::make_unique<common::QtClipboard>();
    } else if (!clipboard_) {
        clipboard_ = std::make_unique<AbsentClipboard>();
    }
    if (backend_) {
        // Given before the input is made, so the backend knows the program's windows by the time
        // the device can press or type.
        backend_->protectOwnWindows(ownWindows_);
        // Holds a bare pointer to the clipboard chosen above, so `clipboard_` must not be replaced
        // after this.
        auto clipboardText = [clipboard = clipboard_.get()] { return clipboard->text(); };
        auto input = Input::create({loop_, backend_->events(), *backend_->displays(), backend_->power(),
                                    backend_->applications(), backend_->accessibility(), clipboardText});
        // Shares `audioDevices_` with the intercom, so both name loopbacks from one device list.
        desktop_ = std::make_unique<DesktopStatus>(DesktopStatus::Seams{
            *backend_->displays(), backend_->permission(), backend_->applications(), powerSources_, *audioDevices_,
            backend_->virtualDisplays()});
        launcher_ = std::make_unique<LauncherPart>(backend_->applications());
        input_ = std::move(input);
    } else {
        // parts() dereferences the desktop and the launcher without a check, so they must be
        // filled here too.
        desktop_ = std::make_unique<AbsentDesktop>();
        launcher_ = std::make_unique<AbsentLauncher>();
        input_ = std::make_shared<AbsentInput>();
    }
    // A given folder wins even in local test mode. With no folder in that mode `store_` stays
    // null, which read(), write() and loadIdentity each handle.
    if (secrets) {
        auto files = std::make_unique<common::FileSecretStore>(*secrets);
        // The bare pointer is taken before the move gives the store away; it stays valid as long
        // as `store_` keeps that object.
        fileStore_ = files.get();
        store_ = std::move(files);
    } else if (!localTest) {
        store_ = std::make_unique<common::LibsecretStore>();
    }
}

HostAssembly::~HostAssembly() = default;

// Asks the store on each call, so a refusal that comes after the start shows up as well. Other
// stores give an empty text.
std::string HostAssembly::secretsIssue() const {
    return fileStore_ ? fileStore_->refusal() : std::string();
}

// Whether memory or the store is used is settled when this is called, but the list is read anew on
// each call of the returned function. It captures `this`, as does the one from write().
Sharing::Read HostAssembly::read() {
    if (!store_) return [this] { return memory_; };
    return [this] { return Vault::read(*store_); };
}

Sharing::Write HostAssembly::write() {
    // Replaces the whole list, so the next read() gives back exactly what was written last.
    if (!store_) return [this](const std::vector<Endpoint>& list) { memory_ = list; };
    return [this](const std::vector<Endpoint>& list) { Vault::write(*store_, list); };
}

CaptureRunFactory HostAssembly::captureRuns() {
    if (!backend_) return [] { return std::make_shared<AbsentCapture>(); };
    CaptureServices services;
    services.loop = &loop_;
    services.displays = backend_->displays();
    services.screens = backend_->screens();
    // This computer's sound, for every desktop alike: the default output's monitor on PulseAudio.
    services.systemAudio = std::make_shared<common::PulseSystemAudioSource>();
    services.compressors = common::x264Compressors();
    services.jpegWriters = common::turboJpegWriters();
    // Passed on only where the backend can hide windows; elsewhere the field keeps its default.
    if (backend_->hidesOwnWindows()) services.ownWindows = ownWindows_;
    // The services move into the returned function, and each call makes a new run from that same
    // set.
    return [services = std::move(services)]() -> std::shared_ptr<CaptureRun> { return Capture::create(services); };
}

SharingParts HostAssembly::parts() {
    // A plain pointer for the identity loader below, which may be null; the assembly keeps
    // ownership.
    SecretStore* store = store_.get();
    return SharingParts{
        .loop = loop_,
        .network = network_,
        .makeLink = [this](std::shared_ptr<Connection> connection, const Endpoint& accepting)
            -> std::shared_ptr<PeerLink> {
            return std::make_shared<Link>(std::move(connection), accepting, loop_);
        },
        .loadIdentity = [store] {
            // Without a store there is no identity to load, and the caller learns it through the
            // same exception type as an identity failure. makeIdentity needs no store and saves
            // nothing itself.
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
            // The folder is looked up for each file, so a change applies from the next file on.
            return std::make_shared<Incoming>(name, size, id, receivingFolder());
        },
        .input = input_,
        .player = player_,
        .intercom = intercom_,
        .hostName = common::networkHostName(),
        .computerName = common::computerName(),
    };
}

}  // namespace tidewell
