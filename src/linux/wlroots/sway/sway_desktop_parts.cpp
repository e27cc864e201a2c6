#include "linux/wlroots/sway/sway_desktop_parts.h"

#include <QProcess>

#include <cmath>

#include "linux/wlroots/sway/sway_tree.h"

namespace tidewell::wlroots {
namespace {

std::optional<QJsonObject> treeOf(const std::optional<SwayIpc>& ipc) {
    if (!ipc) return std::nullopt;
    auto reply = ipc->request(SwayIpc::getTree);
    if (!reply || !reply->isObject()) return std::nullopt;
    return reply->object();
}

// One window, found again by its container id at every call: sway may have moved it meanwhile.
class SwayWindowHandle final : public AccessibleWindow {
public:
    SwayWindowHandle(SwayIpc ipc, std::int64_t id) : ipc_(std::move(ipc)), id_(id) {}

    std::optional<Point> position() override {
        auto tree = treeOf(ipc_);
        auto window = tree ? windowWithId(*tree, id_) : std::nullopt;
        if (!window) return std::nullopt;
        return Point{static_cast<double>(window->rect.x), static_cast<double>(window->rect.y)};
    }

    // A floating window goes to the point; a tiled one has no position of its own, so it goes
    // to the output the point is on, where sway tiles it.
    bool moveTo(Point topLeft) override {
        auto tree = treeOf(ipc_);
        auto window = tree ? windowWithId(*tree, id_) : std::nullopt;
        if (!window) return false;
        const std::string target = "[con_id=" + std::to_string(id_) + "] ";
        if (window->floating) {
            return !ipc_.command(target + "move absolute position " + std::to_string(std::lround(topLeft.x)) + " " +
                                 std::to_string(std::lround(topLeft.y)));
        }
        for (const auto& output : outputsOf(*tree)) {
            if (!contains(output.rect, topLeft)) continue;
            // Output names are the compositor's own; quoted, as sway's command syntax wants.
            return !ipc_.command(target + "move container to output \"" + output.name + "\"");
        }
        return false;
    }

private:
    SwayIpc ipc_;
    std::int64_t id_;
};

}  // namespace

std::optional<RunningApp> SwayApplications::frontmost() {
    auto tree = treeOf(ipc_);
    auto window = tree ? focusedWindow(*tree) : std::nullopt;
    if (!window) return std::nullopt;
    FrontWindow front{window->pid, std::nullopt};
    if (!window->appId.empty()) front.windowClass = WindowClass{window->instance, window->appId};
    std::string name = entries_.nameFor(front);
    if (name.empty()) return std::nullopt;
    return RunningApp{std::move(name), window->pid};
}

std::unique_ptr<AccessibleWindow> SwayAccessibility::focusedWindow(const RunningApp& app) {
    auto tree = treeOf(ipc_);
    auto window = tree ? wlroots::focusedWindow(*tree) : std::nullopt;
    if (!window || (app.pid > 0 && window->pid != app.pid)) return nullptr;
    return std::make_unique<SwayWindowHandle>(*ipc_, window->id);
}

void SwaySessionPower::lock() {
    // Not awaited; a fixed argument list, no shell.
    QProcess::startDetached(QStringLiteral("loginctl"), {QStringLiteral("lock-session")});
}

std::optional<std::string> SwaySessionPower::sleepDisplay() {
    if (!ipc_) return std::string(cannotSleep);
    return ipc_->command("output * dpms off");
}

void SwaySessionPower::wakeDisplay() {
    if (ipc_) ipc_->command("output * dpms on");
}

}  // namespace tidewell::wlroots
