#pragma once
// Every piece the controller drives on this machine, owned in one place for the life of the
// terminal host (and of the desktop application): the Qt loop and network, the secret store,
// links, file receiving, the session seams, the desktop backend with its capture and the input
// injector, one sound server connection for the microphone player and the intercom, and
// stand-ins where there is no desktop (absent_parts.h) or no sound server (unavailable_audio.h).
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/common/audio/pulse_audio.h"
#include "linux/common/auth/password_prompt.h"
#include "host/absent_parts.h"
#include "host/desktop_session.h"
#include "linux/common/power/sysfs_power_sources.h"
#include "core/platform/desktop_backend.h"
#include "linux/common/loop/qt_loop.h"
#include "linux/common/net/qt_network.h"
#include "core/platform/secret_store.h"
#include "linux/common/session/logind_inhibitor.h"
#include "linux/common/session/xdg_url_opener.h"
#include "core/sharing/sharing.h"
#include "core/intercom/intercom.h"

namespace tidewell {

namespace common { class FileSecretStore; }

// The program's own way to ask for the owner's password when no polkit agent can (a dialog in
// the desktop application, the terminal in the terminal host). Made once, on the host's loop.
using PasswordPromptFactory = std::function<std::unique_ptr<common::PasswordPrompt>(Loop& loop)>;

// The program's own top-level X windows, current at each call; called on the capture queue as
// well as on the main thread, so it must be thread-safe. Empty for a program without windows.
using OwnWindows = std::function<std::vector<std::uint32_t>()>;

// Said where the user looks when no sound server answers; the host runs on without sound.
inline constexpr const char* noSoundServerText =
    "No sound server answered (PulseAudio or PipeWire’s pulse server), so the device’s microphone "
    "cannot be played here and the intercom cannot start. Start the sound server and restart "
    "Tidewell Host.";

class HostAssembly {
public:
    // `secrets`: a folder for the file store, else the Secret Service. In local test mode
    // without `secrets` the paired devices live in memory only, so a throw-away identity never
    // leaves devices in the keyring that the real identity would then refuse.
    // Needs a QGuiApplication (the clipboard); `desktop` is the one chosen at start (an X11
    // desktop is the one of $DISPLAY); the sound server the user's (PULSE_SERVER or the default). In local test mode a private PAM
    // configuration folder in TIDEWELL_TEST_PAM_DIR replaces the owner check's system one.
    // `ownWindows` never appear in the video, and the device's presses and key strokes aimed
    // at them are dropped: those windows decide what the device may do.
    HostAssembly(QObject* context, DesktopKind desktop, bool localTest, std::optional<std::string> secrets,
                 PasswordPromptFactory prompt, OwnWindows ownWindows = {});
    ~HostAssembly();

    SharingParts parts();
    Sharing::Read read();
    Sharing::Write write();
    Loop& loop() { return loop_; }
    DesktopState& desktop() { return *desktop_; }
    // The real intercom, for the views that approve it and show its owner check and issue.
    const std::shared_ptr<Intercom>& intercom() const { return intercom_; }
    // Why there is no sound (no sound server), or empty.
    const std::string& soundIssue() const { return soundIssue_; }
    // Why the file store refused its folder or a file (the path and what to fix), or empty.
    std::string secretsIssue() const;
    // Whether the host's own windows stay out of the device's picture: where the backend hides
    // them, and without a desktop backend (nothing is captured). A Wayland compositor tells its
    // clients nothing of where their windows are, so the dashboard says so instead.
    bool ownWindowsHidden() const { return !backend_ || backend_->hidesOwnWindows(); }
    // Why this desktop's screen cannot be read where no setting grants it, or empty.
    const std::string& screenIssue() const { return screenIssue_; }

private:
    CaptureRunFactory captureRuns();

    common::QtLoop loop_;
    common::QtNetwork network_;
    OwnWindows ownWindows_;
    std::unique_ptr<SecretStore> store_;  // none: in memory
    const common::FileSecretStore* fileStore_ = nullptr;  // store_, when it is the file store
    std::vector<Endpoint> memory_;
    // One sound server connection (none without a server) behind the loopback list, the player
    // and the intercom.
    std::shared_ptr<common::PulseAudio> pulse_;
    std::shared_ptr<AudioDevices> audioDevices_;
    common::SysfsPowerSources powerSources_;
    std::unique_ptr<DesktopBackend> backend_;  // none without a desktop
    std::unique_ptr<DesktopState> desktop_;
    std::unique_ptr<AppLauncher> launcher_;
    std::shared_ptr<InputControl> input_;
    std::unique_ptr<Clipboard> clipboard_;
    common::LogindInhibitor inhibitor_;
    common::XdgUrlOpener browser_;
    // The player and the intercom are declared after what they use.
    std::shared_ptr<Microphone> microphone_;
    std::unique_ptr<common::PasswordPrompt> prompt_;
    std::unique_ptr<OwnerAuthentication> owner_;
    std::string soundIssue_;
    std::string screenIssue_;
    std::shared_ptr<SoundOutput> player_;
    std::shared_ptr<Intercom> intercom_;
};

}  // namespace tidewell
