#include "linux/wlroots/sway/sway_desktop_parts.h"

#include <QProcess>

#include <cmath>
#include <utility>
#include <vector>

#include "linux/wlroots/sway/sway_request.h"
#include "linux/wlroots/sway/sway_tree.h"

namespace tidewell::wlroots {
namespace {

std::optional<QJsonObject> treeOf(const std::optional<SwayIpc>& ipc) {
    if (!ipc) return std::nullopt;
    auto reply = ipc->request(SwayIpc::getTree);
    if (!reply || !reply->isObject()) return std::nullopt;
    return reply->object();
}

}  // namespace

// A floating window goes to the point; a tiled one has no position of its own, so it goes to the
// output the point is on, where sway tiles it.
std::optional<std::string> moveCommand(const QJsonObject& tree, std::int64_t id, Point topLeft) {
    auto window = windowWithId(tree, id);
    if (!window) return std::nullopt;
    const std::string target = "[con_id=" + std::to_string(id) + "] ";
    if (window->floating)
        return target + "move absolute position " + std::to_string(std::lround(topLeft.x)) + " " +
               std::to_string(std::lround(topLeft.y));
    for (const auto& output : outputsOf(tree)) {
        // Output names are the compositor's own; quoted, as sway's command syntax wants.
        if (contains(output.rect, topLeft)) return target + "move container to output \"" + output.name + "\"";
    }
    return std::nullopt;
}

namespace {

// One window, found again by its container id at every call: sway may have moved it meanwhile.
// A move asks for the tree and then for the command without waiting for either.
class SwayWindowHandle final : public AccessibleWindow {
public:
    SwayWindowHandle(SwayIpc ipc, std::int64_t id) : ipc_(std::move(ipc)), id_(id) {}

    std::optional<Point> position() override {
        auto tree = treeOf(ipc_);
        auto window = tree ? windowWithId(*tree, id_) : std::nullopt;
        if (!window) return std::nullopt;
        return Point{static_cast<double>(window->rect.x), static_cast<double>(window->rect.y)};
    }

    void moveTo(Point topLeft, Moved done) override {
        requests_.clear();
        done_ = std::move(done);
        send(SwayIpc::getTree, {}, [this, topLeft](std::optional<QJsonDocument> tree) {
            const auto command = tree && tree->isObject() ? moveCommand(tree->object(), id_, topLeft) : std::nullopt;
            if (!command) return answer(false);
            send(SwayIpc::runCommand, *command,
                 [this](std::optional<QJsonDocument> reply) { answer(!SwayIpc::outcome(reply)); });
        });
    }

private:
    void send(std::uint32_t type, const std::string& payload, SwayRequest::Done done) {
        requests_.emplace_back(new SwayRequest(ipc_, type, payload, std::move(done)));
    }
    void answer(bool moved) {
        if (auto done = std::exchange(done_, nullptr)) done(moved);
    }

    SwayIpc ipc_;
    std::int64_t id_;
    Moved done_;
    std::vector<std::unique_ptr<SwayRequest, SwayRequest::Later>> requests_;
};

}  // namespace

std::optional<FrontWindow> SwayDesktopWindows::front() {
    auto tree = ipc_.request(SwayIpc::getTree);
    auto window = tree && tree->isObject() ? focusedWindow(tree->object()) : std::nullopt;
    if (!window) return std::nullopt;
    FrontWindow front{window->pid, std::nullopt};
    if (!window->appId.empty()) front.windowClass = WindowClass{window->instance, window->appId};
    return front;
}

std::unique_ptr<AccessibleWindow> SwayDesktopWindows::frontHandle() {
    auto tree = ipc_.request(SwayIpc::getTree);
    auto window = tree && tree->isObject() ? focusedWindow(tree->object()) : std::nullopt;
    if (!window) return nullptr;
    return std::make_unique<SwayWindowHandle>(ipc_, window->id);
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
