#include "headless/headless.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/console/options.h"
#include "core/console/visible_text.h"
#include "headless/control_service.h"
#include "host/desktop_session.h"
#include "host/host_assembly.h"
#include "headless/line_reader.h"
#include "headless/paused_input_prompt.h"
#include "headless/stop_signals.h"
#include "headless/terminal_host.h"
#include "headless/virtual_display.h"
#include "headless/x_server_watch.h"
#include "core/link/link.h"

namespace tidewell {
namespace {

constexpr int xServerGoneStatus = 3;

constexpr const char* noDisplayText =
    "There is no display to share: DISPLAY is not set, so no X session is running here.\n"
    "Start the host inside an X session, or add --virtual-display to share a private virtual\n"
    "desktop (Xvfb with openbox) that ends when the host stops.";

std::optional<std::uint32_t> displayNamed(const Sharing& sharing, const std::string& wanted) {
    for (const auto& screen : sharing.screens()) {
        if (screen.name == wanted || std::to_string(screen.id) == wanted) return screen.id;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> loopbackNamed(DesktopState& desktop, const std::string& wanted) {
    for (const auto& [id, name] : desktop.loopbacks()) {
        if (name == wanted || std::to_string(id) == wanted) return id;
    }
    return std::nullopt;
}

void applySwitches(Sharing& sharing, const HeadlessOptions& o) {
    sharing.setAllowed(o.allowInput);
    sharing.setClipboard(o.allowClipboard);
    sharing.setFiles(o.allowFiles);
    sharing.setAudioAllowed(o.allowAudio);
    sharing.setSharingAll(o.allDisplays);
    if (!o.localTest) sharing.setAwake(o.keepAwake);  // loopback test mode never keeps awake
    if (o.route) sharing.setRoute(*o.route);
}

// Lets the goodbye of an ended session reach the device before the process goes.
// Runs the loop a while longer, so that goodbyes reach their devices: a farewell ends at the
// latest after `seconds`, and the connection it closes is deleted a turn after that, hence the
// margin and the deferred deletions at the end (else a device that kept streaming leaves its
// connection undeleted at exit).
void drain(double seconds) {
    QEventLoop settle;
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 250, &settle, &QEventLoop::quit);
    settle.exec();
    // What the farewells closed goes in a short chain (its timer, then the connection, then its
    // socket), each link a deferred deletion posted by the one before.
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Should Qt's own connection notice a vanished X server first, it ends the process with exit(),
// past every destructor on the stack: the private display's helpers and folder go then too.
std::unique_ptr<VirtualDisplay>* displayAtExit = nullptr;

class DisplayEndsAtExit {
public:
    explicit DisplayEndsAtExit(std::unique_ptr<VirtualDisplay>& display) {
        static const bool registered = std::atexit([] {
            if (displayAtExit) displayAtExit->reset();
        }) == 0;
        if (registered) displayAtExit = &display;
    }
    ~DisplayEndsAtExit() { displayAtExit = nullptr; }
    DisplayEndsAtExit(const DisplayEndsAtExit&) = delete;
    DisplayEndsAtExit& operator=(const DisplayEndsAtExit&) = delete;
};

// The X server went away. Qt's own connection to it ends the process at its next event-loop
// turn, so everything happens here, without another turn: the session's goodbye is written
// out by delivering the posted sends, the helpers and the private folder go, and the process
// ends at once.
[[noreturn]] void endWithoutDesktop(Sharing& sharing, std::unique_ptr<VirtualDisplay>& virtualDisplay) {
    std::printf("! The X server of this desktop went away, so sharing stopped.\n");
    std::fflush(stdout);
    sharing.stop();
    for (int turn = 0; turn < 8; ++turn) QCoreApplication::sendPostedEvents();
    virtualDisplay.reset();
    std::fflush(stdout);
    std::_Exit(xServerGoneStatus);
}

int stopped() {
    std::printf("Stopped.\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

// Received chunks and packet bodies are a few hundred kilobytes each, allocated and freed for
// every packet. glibc would hand each one back to the kernel and fault fresh zeroed pages in for
// the next; keeping up to a few such buffers in the heap costs a few megabytes, once.
void keepPacketBuffers() {
    ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 16 << 20);
}

int runHeadless(int argc, char** argv) {
    keepPacketBuffers();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedOptions parsed = parseHeadlessOptions(arguments);
    const std::string program = argc > 0 ? argv[0] : "tidewell-host";
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\nType “%s --headless --help” for the options.\n", parsed.error.c_str(),
                     program.c_str());
        return 2;
    }
    const HeadlessOptions& options = parsed.options;
    if (options.help) {
        std::fputs(headlessUsage(program).c_str(), stdout);
        return 0;
    }

    // Before any helper or private folder exists: a Ctrl-C from here on ends the host cleanly.
    StopSignals stopSignals;
    std::unique_ptr<VirtualDisplay> virtualDisplay;
    const DisplayEndsAtExit lastResort(virtualDisplay);
    if (options.virtualDisplay) {
        try {
            virtualDisplay = std::make_unique<VirtualDisplay>(stopSignals.pending());
        } catch (const VirtualDisplay::Stopped&) {
            return stopped();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            return 1;
        }
        std::printf("Started a private virtual display %s (Xvfb%s) to share; it ends when the host stops.\n",
                    virtualDisplay->display().c_str(), virtualDisplay->windowManager() ? " with openbox" : "");
        std::fflush(stdout);
        if (stopSignals.requested()) return stopped();
    }
    const DesktopChoice desktop = chooseDesktopAtStart();
    if (desktop.kind == DesktopKind::none) {
        if (!options.localTest) {
            std::fprintf(stderr, "%s\n", noDisplayText);
            return 1;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // loopback test mode shares nothing
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    int status = 0;

    {
        // The reader comes first: a password question asked for the intercom pauses it.
        std::function<void(const std::string&)> onLine;
        LineReader input(STDIN_FILENO, [&onLine](const std::string& line) {
            if (onLine) onLine(line);
        });
        HostAssembly assembly(&app, desktop.kind, options.localTest, options.secrets, [&input](Loop& loop) {
            return std::make_unique<PausedInputPrompt>(loop, input);
        });
        auto sharing = Sharing::create(assembly.parts(), assembly.read(), assembly.write(), options.localTest);
        const bool colours = ::isatty(STDOUT_FILENO) == 1;
        TerminalHost view(sharing, assembly.intercom(), stdout, colours, [&app] { app.quit(); });
        const auto stopOnLoop = stopSignals.onLoop([&app] { app.quit(); });
        onLine = [&view](const std::string& line) { view.command(line); };
        ControlService control(view, QDBusConnection::sessionBus());
        if (const std::string issue = control.publish(); !issue.empty()) {
            std::printf("! %s\n", issue.c_str());
            std::fflush(stdout);
        }
        if (!assembly.soundIssue().empty()) {
            std::printf("! %s\n", assembly.soundIssue().c_str());
            std::fflush(stdout);
        }
        // Loopback test mode without a desktop shares nothing on purpose: no reason to give.
        if (desktop.kind != DesktopKind::none && !assembly.screenIssue().empty() &&
            !assembly.desktop().screenAccess()) {
            std::printf("! %s\n", assembly.screenIssue().c_str());
            std::fflush(stdout);
        }

        applySwitches(*sharing, options);
        if (options.display) {
            if (const auto id = displayNamed(*sharing, *options.display)) {
                sharing->setDisplay(*id);
            } else {
                std::fprintf(stderr, "No display is called “%s”.\n", visibleText(*options.display).c_str());
                for (const auto& screen : sharing->screens())
                    std::fprintf(stderr, "  %u  %s  %lldx%lld\n", screen.id, visibleText(screen.name).c_str(),
                                 static_cast<long long>(screen.width), static_cast<long long>(screen.height));
                return 2;
            }
        }
        if (options.micDevice) {
            if (const auto id = loopbackNamed(assembly.desktop(), *options.micDevice)) {
                sharing->setMicDevice(*id);
            } else {
                std::fprintf(stderr, "No loopback output device is called “%s”.\n",
                             visibleText(*options.micDevice).c_str());
                const auto loopbacks = assembly.desktop().loopbacks();
                if (loopbacks.empty())
                    std::fputs("There is none: add a null sink (pactl load-module module-null-sink) and try again.\n",
                               stderr);
                for (const auto& [number, name] : loopbacks)
                    std::fprintf(stderr, "  %u  %s\n", number, visibleText(name).c_str());
                return 2;
            }
        }
        if (options.secrets) view.secretsInFolder([&assembly] { return assembly.secretsIssue(); });
        if (!view.start()) {
            if (sharing->message().empty())
                std::fputs(sharing->screens().empty() ? "Sharing could not start: no display can be captured.\n"
                                                      : "Sharing could not start.\n",
                           stderr);
            status = 1;
        } else {
            XServerWatch desktopWatch([&] { endWithoutDesktop(*sharing, virtualDisplay); });
            app.exec();
            sharing->stop();
            drain(Link::finishCancelDelay);
            stopped();
        }
    }
    // Connections the host's parts still held go with them above, their sockets by deferred
    // deletion, which only a running application carries out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

}  // namespace tidewell
