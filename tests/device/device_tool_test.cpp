// tidewell-device as the end-to-end tests drive it: pair and connect against a host link over
// real TLS, its output lines, its saved record, and its exit codes.
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>

#include "linux/common/net/tls_fixture.h"
#include "device/records_io.h"
#include "core/protocol/base64.h"
#include "core/protocol/json_records.h"

namespace tidewell::testing {
namespace {

// Runs the tidewell-device program as a child process against a TLS host that lives in the test
// process itself, so waits for its messages go through spinUntil, which keeps the host turning. A
// test writes a record or a pairing code, calls start, compares what arrived in received, answers
// through links, and takes the exit code from finished. One process object serves a whole test, so
// finished has to come before the next start. Standard output gathers in output across those runs.
class DeviceTool : public TlsLinkTest {
protected:
    void SetUp() override {
        TlsLinkTest::SetUp();
        ASSERT_TRUE(directory.isValid());
    }

    // Port and pin are those of this test's host, so the record connects as it stands; tests
    // change single fields of their copy to provoke a refusal.
    Endpoint record() const {
        Endpoint e = peer;
        e.name = "Test Mac";
        e.port = port;
        e.pin = identity.pin;
        return e;
    }

    std::string writeRecord(const Endpoint& e) {
        // The path is fixed, so in a loop each record replaces the one of the case before.
        const std::string path = directory.filePath("record.json").toStdString();
        device::saveRecord(path, e);
        return path;
    }

    void start(const QStringList& arguments) {
        process.setProgram(TIDEWELL_DEVICE_PROGRAM);
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted(5'000));
    }

    // The exit code once the program has ended (the host keeps turning meanwhile); -1 if not.
    int finished() {
        if (!spinUntil([this] { return process.state() == QProcess::NotRunning; }, 20'000)) {
            process.kill();
            // Waiting for the killed program leaves process free for a later start.
            process.waitForFinished(2'000);
            return -1;
        }
        output += process.readAllStandardOutput().toStdString();
        return process.exitCode();
    }

    bool printed(const std::string& line) {
        // Reading empties the process's buffer, so the text is kept in output and lines read
        // earlier can still be found. The newline in the search ties the match to the end of a
        // line, not to its start.
        output += process.readAllStandardOutput().toStdString();
        return output.find(line + "\n") != std::string::npos;
    }

    QTemporaryDir directory;
    QProcess process;
    std::string output;
};

TEST_F(DeviceTool, PairSendsItsNameAndDigitsAndSavesTheGrantPrivately) {
    struct Case {
        const char* grantHost;
        const char* savedHost;  // a name that does not resolve here gives way to the address used
    };
    for (const Case c : {Case{"127.0.0.1", "127.0.0.1"}, Case{"no-such-mac.invalid", "127.0.0.1"}}) {
        SCOPED_TRACE(c.grantHost);
        // Without this, the second case would find the first case's pair message in received[0]
        // and answer before its own program had asked.
        received.clear();
        Endpoint granted = record();
        granted.host = c.grantHost;
        // A port other than the one connected to, so the saved record shows that the granted port
        // is kept.
        granted.port = 50'123;
        granted.key = randomBytes(32);
        const std::string json = toJson(record());
        const std::string code = "tidewell:2:" + base64Encode(std::string_view(json));
        const std::string save = directory.filePath("granted.json").toStdString();
        start({"pair", QString::fromStdString(code), "--name", "Test Phone", "--digits", "012345", "--save",
               QString::fromStdString(save)});

        ASSERT_TRUE(spinUntil([this] { return !received.empty(); }));
        EXPECT_EQ(received[0], Packet(Message(msg::pair{"Test Phone", "012345"})));
        // The newest link belongs to this case's program.
        links.back()->sendPacket(Packet(Message(msg::grant{granted})));

        EXPECT_EQ(finished(), 0) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(printed(encode(Message(msg::grant{granted}))));
        struct stat info{};
        ASSERT_EQ(::stat(save.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        granted.host = c.savedHost;
        EXPECT_EQ(device::loadRecord(save), granted);
    }
}

TEST_F(DeviceTool, ConnectSaysHelloPingsAcknowledgesFramesAndSendsStdinLines) {
    const std::string frames = directory.filePath("frames").toStdString();
    ::mkdir(frames.c_str(), 0700);
    start({"connect", QString::fromStdString(writeRecord(record())), "--frames", QString::fromStdString(frames)});

    ASSERT_TRUE(spinUntil([this] { return received.size() >= 2; }));
    EXPECT_EQ(received[0], Packet(Message(msg::hello{2})));
    EXPECT_EQ(received[1], Packet(Message(msg::ping{1})));

    Link& link = *links.at(0);
    link.sendPacket(Packet(Message(msg::pong{1})));
    // Only the mark and two lengths, with no picture behind them: the program acknowledges and
    // saves the five bytes without decoding them.
    link.sendPacket(Packet(Frame{{0x48, 0, 0, 0, 1}}));
    ASSERT_TRUE(spinUntil([this] { return received.size() >= 3; }));
    EXPECT_EQ(received[2], Packet(Message(msg::frameSeen{})));

    // The middle line is no record. The paused message after it still arrives as received[4], so a
    // bad line is skipped and does not end the session.
    process.write("{\"type\":{\"_0\":\"hi\"}}\nnot json\n{\"paused\":{\"_0\":true}}\n");
    ASSERT_TRUE(spinUntil([this] { return received.size() >= 5; }));
    EXPECT_EQ(received[3], Packet(Message(msg::type{"hi"})));
    EXPECT_EQ(received[4], Packet(Message(msg::paused{true})));

    link.finish("The Mac ended this session.");
    EXPECT_EQ(finished(), 3);
    EXPECT_TRUE(printed(encode(Message(msg::pong{1}))));
    EXPECT_TRUE(printed(R"({"frame":{"index":1,"size":5,"kind":"h264"}})"));
    EXPECT_TRUE(printed(encode(Message(msg::goodbye{"The Mac ended this session."}))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(frames + "/frame-000001.h264")));
}

TEST_F(DeviceTool, EachRefusalHasItsOwnExitCode) {
    struct Case {
        const char* name;
        std::function<void(Endpoint&)> spoil;
        int exitCode;
    };
    // Each case starts from a record that would connect and spoils one field, so the exit code can
    // only come from that field.
    const std::vector<Case> cases = {
        {"another pin", [](Endpoint& e) { e.pin = randomBytes(32); }, 4},
        {"another key", [](Endpoint& e) { e.key = randomBytes(32); }, 5},
        {"nobody listening", [](Endpoint& e) { e.port = 1; }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Endpoint e = record();
        c.spoil(e);
        start({"connect", QString::fromStdString(writeRecord(e))});
        EXPECT_EQ(finished(), c.exitCode) << process.readAllStandardError().toStdString();
    }
}

TEST_F(DeviceTool, ABadPairingCodeIsAUsageError) {
    // The codes fail at different points: another number after the prefix, characters outside the
    // base64 alphabet, and sound base64 whose content is still refused.
    for (const char* code : {"tidewell:1:e30=", "tidewell:2:%%%", "tidewell:2:e30="}) {
        SCOPED_TRACE(code);
        start({"pair", code, "--name", "P", "--digits", "123456", "--save", directory.filePath("x").toUtf8().data()});
        EXPECT_EQ(finished(), 2);
    }
}

}  // namespace
}  // namespace tidewell::testing
