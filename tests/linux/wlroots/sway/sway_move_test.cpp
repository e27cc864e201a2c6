// Moving a window through sway's IPC with Qt's main loop turning, against a stand-in compositor
// on a thread of its own: it serves a tree of one tiled window and answers the move command as
// each case says, or never. The answer comes from the loop, which goes on while sway is silent.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QObject>
#include <QTemporaryDir>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "linux/common/loop/qt_loop.h"
#include "linux/wlroots/sway/sway_desktop_parts.h"
#include "support/qt_events.h"

namespace tidewell::testing {
namespace {

using namespace tidewell::wlroots;

// Window 7 tiled and window 9 floating on output A (0,0 640x480); output B at (640,0).
constexpr char tree[] = R"({"type":"root","nodes":[
  {"type":"output","name":"A","rect":{"x":0,"y":0,"width":640,"height":480},"nodes":[
    {"type":"workspace","nodes":[{"type":"con","id":7,"pid":4242,"app_id":"mover","focused":true,
      "rect":{"x":0,"y":0,"width":640,"height":480},"nodes":[]}],
     "floating_nodes":[{"type":"floating_con","id":9,"pid":4243,"app_id":"float",
      "rect":{"x":10,"y":10,"width":100,"height":100},"nodes":[]}]}]},
  {"type":"output","name":"B","rect":{"x":640,"y":0,"width":640,"height":480},"nodes":[]}]})";

class StandInSway {
public:
    // `commandReply` none: commands are read and never answered.
    explicit StandInSway(std::optional<std::string> commandReply) : commandReply_(std::move(commandReply)) {
        path_ = folder_.path().toStdString() + "/sway-ipc.sock";
        listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
        if (bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listening_, 8) != 0)
            return;
        thread_ = std::thread([this] { serve(); });
    }
    ~StandInSway() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : held_) close(fd);
        close(listening_);
    }
    const std::string& path() const { return path_; }
    std::vector<std::string> commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd ready{listening_, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0) continue;
            const int fd = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            answer(fd);
        }
    }

    void answer(int fd) {
        char header[SwayIpc::headerSize];
        std::uint32_t length = 0;
        std::uint32_t type = 0;
        std::string payload;
        if (!readAll(fd, header, sizeof header)) return (void)close(fd);
        std::memcpy(&length, header + 6, 4);
        std::memcpy(&type, header + 10, 4);
        payload.resize(length);
        if (!readAll(fd, payload.data(), payload.size())) return (void)close(fd);
        std::string reply;
        if (type == SwayIpc::getTree) {
            reply = SwayIpc::encode(type, tree);
        } else {
            std::lock_guard lock(mutex_);
            commands_.push_back(payload);
            if (!commandReply_) {
                held_.push_back(fd);  // silent: the connection stays open, unanswered
                return;
            }
            reply = SwayIpc::encode(type, *commandReply_);
        }
        (void)!write(fd, reply.data(), reply.size());
        close(fd);
    }

    static bool readAll(int fd, char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = read(fd, data, size);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    QTemporaryDir folder_;
    std::string path_;
    int listening_ = -1;
    std::optional<std::string> commandReply_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::vector<int> held_;
    std::thread thread_;
};

struct MoveCase {
    const char* name;
    std::optional<std::string> commandReply;
    bool moved;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class SwayMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SwayMove, TheAnswerComesFromTheLoopWhichGoesOnMeanwhile) {
    application();
    QObject context;
    common::QtLoop loop{&context};
    StandInSway sway(GetParam().commandReply);
    SwayDesktopWindows windows{SwayIpc(sway.path())};
    auto handle = windows.frontHandle();
    ASSERT_TRUE(handle);

    LoopRecord record;
    handle->moveTo({640 + 30, 45}, [&](bool moved) { record.note(moved ? "moved" : "not moved"); });
    loop.post([&] { record.note("posted"); });
    ASSERT_TRUE(spinUntil([&] { return record.events().size() == 2; }));
    EXPECT_EQ(record.events(), (std::vector<std::string>{"posted", GetParam().moved ? "moved" : "not moved"}));
    EXPECT_EQ(sway.commands(), std::vector<std::string>{"[con_id=7] move container to output \"B\""});
    // Silent sway: the timer kept firing through the whole deadline.
    if (!GetParam().commandReply) {
        EXPECT_GT(record.ticksAt(1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sway, SwayMove,
    ::testing::Values(MoveCase{"Done", R"([{"success":true}])", true},
                      MoveCase{"Refused", R"([{"success":false,"error":"no"}])", false},
                      MoveCase{"NoAnswerWithinTheDeadline", std::nullopt, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SwayMove, AHandleDroppedBeforeSwayAnswersNeverAnswers) {
    application();
    StandInSway sway(std::nullopt);
    auto handle = SwayDesktopWindows{SwayIpc(sway.path())}.frontHandle();
    ASSERT_TRUE(handle);
    std::optional<bool> answer;
    handle->moveTo({640 + 30, 45}, [&](bool moved) { answer = moved; });
    ASSERT_TRUE(spinUntil([&] { return !sway.commands().empty(); }));
    handle.reset();
    spinFor(SwayIpc::timeoutMs + 300);  // past the deadline the request would have had
    EXPECT_FALSE(answer);
}

TEST(SwayMove, ACompositorGoneIsARefusal) {
    application();
    auto sway = std::make_unique<StandInSway>(std::nullopt);
    auto handle = SwayDesktopWindows{SwayIpc(sway->path())}.frontHandle();
    ASSERT_TRUE(handle);
    sway.reset();
    std::optional<bool> answer;
    handle->moveTo({640 + 30, 45}, [&](bool moved) { answer = moved; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);
}

TEST(SwayMoveCommand, NamesTheOutputOrThePointAndNothingElsewhere) {
    const QJsonObject layout = QJsonDocument::fromJson(tree).object();
    EXPECT_EQ(moveCommand(layout, 7, {670, 45}), "[con_id=7] move container to output \"B\"");
    EXPECT_EQ(moveCommand(layout, 7, {5000, 5000}), std::nullopt);
    EXPECT_EQ(moveCommand(layout, 9, {100.4, 80.6}), "[con_id=9] move absolute position 100 81");
    EXPECT_EQ(moveCommand(layout, 8, {670, 45}), std::nullopt);
}

}  // namespace
}  // namespace tidewell::testing
