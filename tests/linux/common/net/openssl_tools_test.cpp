// The listener and the certificate as the openssl command line sees them.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "tls_fixture.h"

namespace tidewell::testing {
namespace {

// An exit code of -1 stands for a run that did not end in time and was killed.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs openssl while the host's event loop turns (the listener lives on this thread).
ToolRun openssl(const QStringList& arguments) {
    QProcess process;
    // s_client writes its errors, such as the TLS alert, to standard error; merging puts them in
    // the text the tests search.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", arguments);
    // End of input makes s_client quit after the handshake instead of waiting for something to
    // send.
    process.closeWriteChannel();
    // Waiting with waitForFinished here would block this thread, and the listener could not answer
    // the client it is being tested with.
    const bool finished = spinUntil([&] { return process.state() == QProcess::NotRunning; }, 20'000);
    if (!finished) process.kill();
    process.waitForFinished(2'000);
    return {finished ? process.exitCode() : -1, process.readAll().toStdString()};
}

class OpensslTools : public TlsLinkTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the base setup is not run and the test body is
        // skipped.
        if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "no openssl command on this machine";
        TlsLinkTest::SetUp();
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(OpensslTools, OpensslClientsBelowTls13AreRefusedAndTls13IsAccepted) {
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    const ToolRun tls12 = openssl({"s_client", "-connect", address, "-tls1_2"});
    EXPECT_NE(tls12.exitCode, 0) << tls12.output;
    EXPECT_TRUE(contains(tls12.output, "alert protocol version")) << tls12.output;
    // s_client prints this when no cipher was agreed, which shows that the handshake did not
    // complete and that the exit code is not from a later failure.
    EXPECT_TRUE(contains(tls12.output, "Cipher is (NONE)")) << tls12.output;

    const ToolRun tls13 = openssl({"s_client", "-connect", address, "-tls1_3"});
    EXPECT_EQ(tls13.exitCode, 0) << tls13.output;
    EXPECT_TRUE(contains(tls13.output, "New, TLSv1.3, Cipher is TLS_")) << tls13.output;
    EXPECT_TRUE(contains(tls13.output, "CN = Tidewell Host")) << tls13.output;
    EXPECT_FALSE(contains(tls13.output, "Acceptable client certificate CA names")) << "a client certificate was asked";
    // Each connection became a link; the refused one ended as a TLS failure.
    ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }));
    // The TLS 1.2 client ran first, so its link is expected to supply the first reason.
    EXPECT_EQ(reasons[0], linkReason::tlsFailed);
}

TEST_F(OpensslTools, TheCertificateAsOpensslX509ShowsIt) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const Bytes& der = identity.identity->certificateDer;
    file.write(reinterpret_cast<const char*>(der.data()), static_cast<qint64>(der.size()));
    // Closing flushes the bytes to disk for the other process. The file itself remains until the
    // QTemporaryFile object is destroyed.
    file.close();
    const ToolRun shown = openssl({"x509", "-inform", "DER", "-in", file.fileName(), "-noout", "-text", "-nameopt",
                               "oneline,show_type"});
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    const std::string& text = shown.output;
    // The show_type option prints the string type before each name, so these lines also check that
    // the names are encoded as UTF-8 strings.
    for (const char* line : {"Version: 3 (0x2)", "Signature Algorithm: ecdsa-with-SHA256",
                             "Issuer: CN = UTF8STRING:Tidewell Host", "Subject: CN = UTF8STRING:Tidewell Host",
                             "Public Key Algorithm: id-ecPublicKey", "ASN1 OID: prime256v1",
                             "X509v3 Basic Constraints: critical", "CA:FALSE", "X509v3 Key Usage: critical",
                             "Digital Signature", "TLS Web Server Authentication"}) {
        EXPECT_TRUE(contains(text, line)) << "missing \"" << line << "\" in\n" << text;
    }
    // Extensions in their order; extended key usage is not critical; nothing else is there.
    const auto basic = text.find("X509v3 Basic Constraints"), usage = text.find("X509v3 Key Usage"),
               extended = text.find("X509v3 Extended Key Usage");
    // Comparing text positions checks the order. The X509v3 prefix in the search keeps the plain
    // key usage from matching inside the extended one.
    EXPECT_LT(basic, usage);
    EXPECT_LT(usage, extended);
    EXPECT_FALSE(contains(text, "X509v3 Extended Key Usage: critical"));
    EXPECT_FALSE(contains(text, "Key Encipherment"));
    EXPECT_FALSE(contains(text, "Subject Key Identifier"));
    // The command exits with 0 if the certificate is still valid that many seconds from now. A
    // year of 365 days has 31,536,000 seconds, so 1,000 are left as slack for the time since it
    // was made.
    const ToolRun dates = openssl({"x509", "-inform", "DER", "-in", file.fileName(), "-noout", "-checkend", "31535000"});
    EXPECT_EQ(dates.exitCode, 0) << "expires within the year: " << dates.output;
}

}  // namespace
}  // namespace tidewell::testing
