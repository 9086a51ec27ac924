// qormap-cli check-update in process, against a server on the loopback address.
#include "cli/clicommands.h"
#include "loopbackhttp.h"
#include "qormap_version.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using testsupport::TLoopbackHttp;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs check-update through cli::RunCli in this process and hands it RunVersionCheck, so the
// request to the loopback server is made here. Extra args go after the command name: {"--json"}
// gives "--home H check-update --json".
Run CheckUpdate(const QString& home, const QStringList& args = {})
{
    // code starts at -1 and is overwritten by RunCli's return value, so each case compares a real
    // exit code.
    Run run;
    QTextStream out(&run.out), err(&run.err);
    run.code = cli::RunCli(QStringList { "--home", home, "check-update" } + args, home, out, err, false,
        false, &RunVersionCheck);
    // QTextStream buffers its output, so both streams are flushed before the strings are compared;
    // without the flush out or err could still be short or empty.
    out.flush();
    err.flush();
    return run;
}

void Configure(const testsupport::TempHome& home, const QString& versionUrl)
{
    // Writes an [online] section whose VersionURL key holds the given address, with CRLF line
    // ends.
    testsupport::writeFile(home.file("vudoza.cfg"), "[online]\r\nVersionURL=" + versionUrl.toUtf8() + "\r\n");
}

} // namespace

class TestCheckUpdate : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void json();
    void badArgument();
};

void TestCheckUpdate::outcomes_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: nothing listens
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("code");
    // Each row gives the server's body, whether vudoza.cfg names an address, the expected standard
    // output and the exit code. A newer version prints "newer", the version and the location, and
    // exits 0.
    QTest::newRow("newer") << QByteArray("latestversion=9.0.0.0\nlocation=https://m.example/d\n") << true
                           << "newer 9.0.0.0 https://m.example/d\n"
                           << 0;
    // A terminal shows control characters from the server as text, never as commands.
    QTest::newRow("newer, escapes in the location")
        << QByteArray("latestversion=9.0.0.0\nlocation=https://m.example/\x1b[2J\x1b]0;x\x07z\n") << true
        << "newer 9.0.0.0 https://m.example/\\x1b[2J\\x1b]0;x\\x07z\n" << 0;
    QTest::newRow("up to date") << QByteArray("latestversion=1.0.0.0\n") << true << "up-to-date 1.0.0.0\n"
                                << 0;
    // An empty body with configured set makes the case point at TLoopbackHttp::DeadUrl, where no
    // server answers.
    QTest::newRow("unreachable") << QByteArray() << true << "unable to connect\n" << 1;
    // A version that is not a version number gives the same output and exit code as no answer at
    // all.
    QTest::newRow("malformed") << QByteArray("latestversion=x\n") << true << "unable to connect\n" << 1;
    // No vudoza.cfg is written here, so the body is never requested.
    QTest::newRow("not configured") << QByteArray() << false << "not configured\n" << 1;
}

void TestCheckUpdate::outcomes()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, configured);
    QFETCH(QString, out);
    QFETCH(int, code);
    testsupport::TempHome home(false, false);
    TLoopbackHttp server;
    // The route is registered in every case, even those that never reach the server.
    server.Route("/v.php", { 200, body, {}, false });
    if (configured)
        Configure(home, body.isEmpty() ? TLoopbackHttp::DeadUrl("/v.php") : server.Url("/v.php"));
    const Run run = CheckUpdate(home.path());
    QCOMPARE(run.out, out);
    QCOMPARE(run.code, code);
    // The server is asked only when an address is configured and something listens. QORMAP_VERSION
    // is joined to the literal before it, so the query carries the built version.
    if (configured && !body.isEmpty())
        QCOMPARE(server.Requests, QStringList { "/v.php?version=" QORMAP_VERSION });
}

void TestCheckUpdate::json()
{
    testsupport::TempHome home(false, false);
    TLoopbackHttp server;
    // CRLF line ends here; the expected location must come out without a trailing carriage return.
    server.Route("/v.php", { 200, "latestversion=9.1.0.0\r\nlocation=https://m.example/d\r\n", {}, false });
    Configure(home, server.Url("/v.php"));
    const Run run = CheckUpdate(home.path(), { "--json" });
    QCOMPARE(run.code, 0);
    const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(object.value("outcome").toString(), QStringLiteral("newer"));
    QCOMPARE(object.value("latest").toString(), QStringLiteral("9.1.0.0"));
    QCOMPARE(object.value("location").toString(), QStringLiteral("https://m.example/d"));
}

void TestCheckUpdate::badArgument()
{
    testsupport::TempHome home(false, false);
    const Run run = CheckUpdate(home.path(), { "--xml" });
    QCOMPARE(run.code, 1);
    // err has to name the rejected option, which tells this exit 1 apart from the "not configured"
    // exit 1 that a home without vudoza.cfg also gives.
    QVERIFY(run.err.contains("--xml"));
}

QTEST_GUILESS_MAIN(TestCheckUpdate)
#include "tst_checkupdate.moc"
