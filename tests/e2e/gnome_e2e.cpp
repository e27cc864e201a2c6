// The terminal host in the private GNOME desktop (headless mutter, two monitors): a device
// pairs, lists both monitors, selects the second and sees what a Wayland client drew there,
// aims and clicks into that client, types into it exactly (pasting what the layout lacks, and
// giving the clipboard back after), and reads the desktop's clipboard.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "core/files/temp_folder.h"
#include "decoding/decoding.h"
#include "e2e/session.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

std::map<std::string, std::string> gnomeEnvironment() {
    return {{"DBUS_SESSION_BUS_ADDRESS", std::getenv("TIDEWELL_TEST_GNOME_BUS")},
            {"XDG_RUNTIME_DIR", std::getenv("TIDEWELL_TEST_GNOME_RUNTIME")},
            {"WAYLAND_DISPLAY", std::getenv("TIDEWELL_TEST_GNOME_WAYLAND")},
            {"XDG_SESSION_TYPE", "wayland"},
            {"DISPLAY", ""}};
}

// A program of the desktop run to its end; its output, or none when it failed.
std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments) {
    Process process(program, arguments, gnomeEnvironment());
    process.closeInput();
    if (process.wait(seconds(10)) != 0) return std::nullopt;
    std::string out;
    for (const auto& line : process.output()) out += (out.empty() ? "" : "\n") + line;
    return out;
}

std::optional<std::string> pastedText() {
    return run("/usr/bin/wl-paste", {"--no-newline", "--type", "text/plain;charset=utf-8"});
}

std::string unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The newest picture the device saved, decoded (every H.264 frame from the first on).
std::optional<testing::Image> latestPicture(const fs::path& frames) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(frames)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    testing::H264Decoder decoder;
    std::optional<testing::Image> latest;
    for (const auto& file : files) {
        const Bytes bytes = fileBytes(file);
        if (file.extension() == ".jpeg") {
            if (auto image = testing::decodeJpeg(bytes)) latest = image;
        } else {
            for (auto& image : decoder.decode(bytes)) latest = std::move(image);
        }
    }
    return latest;
}

bool near(const std::uint8_t* bgra, int r, int g, int b) {
    return std::abs(bgra[2] - r) < 24 && std::abs(bgra[1] - g) < 24 && std::abs(bgra[0] - b) < 24;
}

TEST(GnomeEndToEnd, PairsSharesTheSecondMonitorAndDrivesAClientThere) {
    if (!std::getenv("TIDEWELL_TEST_GNOME")) GTEST_SKIP() << "no GNOME test desktop (TIDEWELL_TEST_GNOME unset)";
    testing::TempFolder home;

    // The test's client, full screen on the second monitor, painted #20c040.
    Process probe(TIDEWELL_INPUT_PROBE, {"Meta-1", "#20c040"}, gnomeEnvironment());
    ASSERT_TRUE(probe.waitFor(lineIs("ready 480 360"))) << probe.transcript();

    auto environment = gnomeEnvironment();
    Host host({"--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string(), "--allow-input",
               "--allow-clipboard", "--all-displays"},
              home.path(), environment);
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    EXPECT_TRUE(host.process().output().end() !=
                std::find_if(host.process().output().begin(), host.process().output().end(),
                             [](const std::string& l) { return l.find("GNOME") != std::string::npos; }))
        << host.process().transcript();

    const fs::path record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "112233", record), 0) << host.process().transcript();

    const fs::path frames = home.path() / "frames";
    fs::create_directories(frames);
    auto session = device({"connect", record.string(), "--frames", frames.string()});
    const auto snapshot = session->waitFor(startsWith(R"({"snapshot":)"));
    ASSERT_TRUE(snapshot) << session->transcript();
    // Both monitors, the primary first, with their sizes in points.
    const auto first = snapshot->find(R"({"height":480,"id":)");
    const auto second = snapshot->find(R"({"height":360,"id":)");
    ASSERT_NE(first, std::string::npos) << *snapshot;
    ASSERT_NE(second, std::string::npos) << *snapshot;
    EXPECT_LT(first, second) << *snapshot;
    EXPECT_NE(snapshot->find(R"x("name":"MetaVendor (Meta-0)","width":640})x"), std::string::npos) << *snapshot;
    EXPECT_NE(snapshot->find(R"x("name":"MetaVendor (Meta-1)","width":480})x"), std::string::npos) << *snapshot;
    const auto idAt = snapshot->find(R"("id":)", second);
    ASSERT_NE(idAt, std::string::npos) << *snapshot;
    const std::string id = snapshot->substr(idAt + 5, snapshot->find_first_not_of("0123456789", idAt + 5) - idAt - 5);

    // The second monitor: frames of its size that show the client's colour.
    ASSERT_TRUE(session->write(R"({"select":{"_0":)" + id + "}}\n"));
    ASSERT_TRUE(session->write(R"({"paused":{"_0":false}})" "\n"));
    std::optional<testing::Image> picture;
    for (int attempt = 0; attempt < 40; ++attempt) {
        session->waitFor(startsWith(R"({"frame":)"), seconds(1));
        picture = latestPicture(frames);
        if (picture && picture->width == 480 && near(&picture->bgra[(180 * 480 + 240) * 4], 0x20, 0xc0, 0x40)) break;
    }
    ASSERT_TRUE(picture) << session->transcript() << host.process().transcript();
    EXPECT_EQ(picture->width, 480);
    EXPECT_EQ(picture->height, 360);
    EXPECT_TRUE(near(&picture->bgra[(180 * 480 + 240) * 4], 0x20, 0xc0, 0x40)) << "not the client's colour";

    // What the clipboard holds before typing, copied before the click: without a data-control
    // protocol in mutter, wl-copy maps a surface of its own that takes the keyboard focus for a
    // moment, and keys typed then are lost. (It exits once the selection is set; the click
    // gives the client the focus again in any case.)
    ASSERT_TRUE(run("/usr/bin/wl-copy", {"before typing"}));

    // Aimed at a quarter across and half down, then clicked: the client sees both there.
    std::optional<std::string> moved;
    for (int attempt = 0; attempt < 10 && !moved; ++attempt) {
        ASSERT_TRUE(session->write(R"({"pointer":{"_0":"aim","_1":0.25,"_2":0.5}})" "\n"));
        moved = probe.waitFor(lineIs("move 120 180"), seconds(1));
    }
    ASSERT_TRUE(moved) << probe.transcript() << host.process().transcript();
    ASSERT_TRUE(session->write(R"({"pointer":{"_0":"click","_1":0,"_2":0}})" "\n"));
    EXPECT_TRUE(probe.waitFor(lineIs("press left 120 180"), seconds(10))) << probe.transcript();
    EXPECT_TRUE(probe.waitFor(lineIs("release left 120 180"), seconds(10))) << probe.transcript();

    // Typed exactly: what the layout has by key, the rest pasted; the clipboard is as before.
    const std::string text = "Grüße €, 😀";
    ASSERT_TRUE(session->write(R"({"type":{"_0":")" + text + "\"}}\n"));
    std::string typed;
    while (typed.size() < text.size()) {
        auto line = probe.waitFor([](const std::string& l) { return l.starts_with("key ") || l.starts_with("paste "); },
                                  seconds(20));
        if (!line) break;
        const auto hexAt = line->starts_with("paste ") ? 6 : line->find(' ', 4) + 1;
        typed += unhex(line->substr(hexAt));
    }
    EXPECT_EQ(typed, text) << probe.transcript() << host.process().transcript();
    std::optional<std::string> restored;
    for (int attempt = 0; attempt < 20 && restored != "before typing"; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        restored = pastedText();
    }
    EXPECT_EQ(restored, "before typing");

    // What another program copied is what the device reads.
    ASSERT_TRUE(run("/usr/bin/wl-copy", {"copied on the computer ✓"}));
    std::optional<std::string> answer;
    for (int attempt = 0; attempt < 20 && !answer; ++attempt) {
        ASSERT_TRUE(session->write(R"({"action":{"_0":"copyText"}})" "\n"));
        answer = session->waitFor(lineIs(R"({"clipboard":{"_0":"copied on the computer ✓"}})"), seconds(1));
    }
    EXPECT_TRUE(answer) << session->transcript();

    session->signal(SIGINT);
    session->wait();
    EXPECT_TRUE(host.process().waitFor(lineIs("Session ended."))) << host.process().transcript();
    host.type("quit");
    EXPECT_EQ(host.process().wait(seconds(20)), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
