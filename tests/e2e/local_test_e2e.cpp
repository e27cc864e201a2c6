// The terminal host in loopback test mode against tidewell-device, over real TLS on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "e2e/session.h"
#include "core/files/temp_folder.h"
#include "core/protocol/base64.h"
#include "core/protocol/uuid.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

const Match snapshotLine = startsWith(R"({"snapshot":)");
const Match goodbyeLine = lineIs(R"({"goodbye":{"_0":"The Mac ended this session."}})");

Match pongLine(int n) { return lineIs(R"({"pong":{"_0":)" + std::to_string(n) + "}}"); }
std::string ping(int n) { return "{\"ping\":{\"_0\":" + std::to_string(n) + "}}\n"; }

// A session's device sends `ping(n)` and gets `pong(n)`, with nothing else in between but the
// device's own keep-alive pongs and snapshots: nothing was answered to what it sent before.
// The numbers used here are far from those of the device's own pings (1, 2, ...).
void expectNothingThenPong(Process& session, int n) {
    const std::size_t before = session.output().size();
    ASSERT_TRUE(session.write(ping(n)));
    ASSERT_TRUE(session.waitFor(pongLine(n))) << session.transcript();
    for (std::size_t i = before; i + 1 < session.output().size(); ++i) {
        const std::string& line = session.output()[i];
        EXPECT_TRUE(line.starts_with("{\"pong\"") || line.starts_with("{\"snapshot\"")) << "unexpected reply: " << line;
    }
}

TEST(LocalTestEndToEnd, PairApproveSessionSecondDeviceAndGoodbye) {
    TempFolder home;
    Host host({"--local-test"}, home.path());
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();

    // The name carries an escape sequence that would clear the terminal and a tab; the host
    // shows both as visible escapes (line breaks are removed from requests before that).
    const fs::path recordA = home.path() / "a.json";
    ASSERT_EQ(pair(host, *code, "Pad\x1b[2J\tCode\r 999999", "123456", recordA), 0) << host.process().transcript();
    EXPECT_EQ(modeOf(recordA), 0600u);
    // The name comes on the line after the digits the pairing waited for.
    EXPECT_TRUE(host.process().waitFor(lineIs("It calls itself “Pad\\e[2J\\tCode 999999”.")))
        << host.process().transcript();
    for (const auto& line : host.process().output()) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    }

    // A second device pairs through a new invitation.
    host.type("invite");
    const auto second = host.nextCode();
    ASSERT_TRUE(second) << host.process().transcript();
    const fs::path recordB = home.path() / "b.json";
    ASSERT_EQ(pair(host, *second, "Other", "654321", recordB), 0) << host.process().transcript();

    auto session = device({"connect", recordA.string()});
    ASSERT_TRUE(session->waitFor(snapshotLine)) << session->transcript();
    EXPECT_TRUE(host.process().waitFor(startsWith("Session started with “Pad")));
    expectNothingThenPong(*session, 1042);

    // The second device is told and let go; the session goes on.
    auto refused = device({"connect", recordB.string()});
    EXPECT_TRUE(refused->waitFor(lineIs(R"({"notice":{"_0":"Another device is connected. Disconnect it first."}})")))
        << refused->transcript();
    EXPECT_EQ(refused->wait(), 3) << refused->transcript();
    expectNothingThenPong(*session, 1043);

    // A gated message with input not allowed gets no answer at all.
    ASSERT_TRUE(session->write(R"({"key":{"_0":0,"_1":0}})" "\n"));
    ASSERT_TRUE(session->write(R"({"action":{"_0":"copyText"}})" "\n"));
    expectNothingThenPong(*session, 1044);

    // The host ends the session: the device gets goodbye and the connection closes.
    host.type("disconnect");
    EXPECT_TRUE(session->waitFor(goodbyeLine)) << session->transcript();
    EXPECT_EQ(session->wait(), 3);
    EXPECT_TRUE(host.process().waitFor(lineIs("Session ended.")));

    host.type("devices");
    EXPECT_TRUE(host.process().waitFor(deviceLine("Other")));
    host.type("revoke Other");
    EXPECT_TRUE(host.process().waitFor(lineIs("Revoked “Other”.")));
    auto revoked = device({"connect", recordB.string()});
    EXPECT_NE(revoked->wait(), 0) << "the revoked device's listener is closed";

    host.type("quit");
    EXPECT_TRUE(host.process().waitFor(lineIs("Stopped.")));
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

TEST(LocalTestEndToEnd, A64MiBFileIn256KiBChunksLandsByteExact) {
    TempFolder home;
    Host host({"--local-test", "--allow-files"}, home.path());
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "000000", record), 0) << host.process().transcript();
    auto session = device({"connect", record.string()});
    ASSERT_TRUE(session->waitFor(snapshotLine)) << session->transcript();

    constexpr std::size_t size = 64u << 20;
    constexpr std::size_t chunk = 256u << 10;
    Bytes content(size);
    std::mt19937_64 random(20260101);
    for (auto& byte : content) byte = static_cast<std::uint8_t>(random() >> 56);
    const std::string id = Uuid::random().string();

    ASSERT_TRUE(session->write(R"({"offer":{"_0":")" + id + R"(","_1":"big: file/.bin","_2":)" +
                               std::to_string(size) + "}}\n"));
    ASSERT_TRUE(session->waitFor(lineIs(R"({"received":{"_0":")" + id + R"(","_1":0}})")))
        << session->transcript();
    // The chunks are written from another thread while this one reads the replies, so neither
    // pipe can fill up and block the other side.
    std::thread sender([&] {
        for (std::size_t at = 0; at < size; at += chunk) {
            std::string line = R"({"chunk":{"_0":")" + id + R"(","_1":")";
            base64Append(std::span(content).subspan(at, chunk), line);
            line += "\"}}\n";
            if (!session->write(line)) return;
        }
    });
    const std::string complete = R"({"received":{"_0":")" + id + R"(","_1":67108864}})";
    const auto last = session->waitFor(
        [&](const std::string& line) { return line == complete || line.starts_with(R"({"transferFailed")"); },
        std::chrono::seconds(120));
    sender.join();
    ASSERT_TRUE(last) << session->transcript();
    ASSERT_TRUE(last->starts_with("{\"received\"")) << *last;
    std::size_t acknowledgements = 0;
    for (const auto& line : session->output()) acknowledgements += line.starts_with("{\"received\"");
    EXPECT_EQ(acknowledgements, 1 + size / chunk);

    const fs::path folder = home.path() / "Downloads" / "Tidewell";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << "no temporary file is left";
    EXPECT_TRUE(testing::prefixedName(files[0].filename().string(), "big file.bin")) << files[0];
    std::ifstream in(files[0], std::ios::binary);
    const Bytes landed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(landed == content) << "size " << landed.size();

    // SIGTERM stops the host cleanly: the device is told the session ended.
    host.process().signal(SIGTERM);
    EXPECT_TRUE(session->waitFor(goodbyeLine)) << session->transcript();
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
