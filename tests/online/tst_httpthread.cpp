// The request list's rules (refusal within 59 seconds, deactivation, removal, concurrent use) and
// one request's outcome against a server on the loopback address.
#include "loopbackhttp.h"
#include "online/HTTPthread.h"

#include <QPointer>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using testsupport::TLoopbackHttp;

namespace {

// Arguments of one handler call, kept in the order THttpDone passes them so Recorder can
// brace-initialise an entry.
struct Outcome {
    int RequestId = -1;
    QString Text;
    QString Error;
    QString Url;
    int Status = 12345;
};

// A handler that records every call.
THttpDone Recorder(std::vector<Outcome>& calls)
{
    // Captures calls by reference, so the vector has to outlive every request that may still
    // answer.
    return [&calls](int id, const QString& text, const QString& error, const QString& url, int status) {
        calls.push_back({ id, text, error, url, status });
    };
}

} // namespace

class TestHttpThread : public QObject {
    Q_OBJECT
private slots:
    void registerRefusesYoungTwins();
    void listUnderConcurrentUse();
    void otherFailureCodes_data();
    void otherFailureCodes();

    void bodyArrives();
    void failuresReport1315_data();
    void failuresReport1315();
    void redirectIsFollowed();
    void secondRequestWhileRunningIsRefused();
    void ownerGoneMeansNoReport();
    void failingHandlerHearsOnceMore();
    void nonWebAddressIsNotFetched();
    void bodyWithinItsLimit_data();
    void bodyWithinItsLimit();
    void endlessBodyIsCut();
    void drippingBodyMeetsTheDeadline();
    void headersOnlyVisitReadsNoBody();
};

// Drives the list with an injected clock, so ages are exact. Twins share kind, key and url; each
// of the first four registrations differs from the others in one of them, so all four go through.
void TestHttpThread::registerRefusesYoungTwins()
{
    QDateTime now(QDate(2024, 5, 1), QTime(12, 0));
    TMyThreadList list([&now] { return now; });
    int a = 0, b = 0, c = 0;
    QVERIFY(list.Register(1, &a, QStringLiteral("1313R0"), QStringLiteral("http://x/v")));
    // Another key, url or kind is another request.
    QVERIFY(list.Register(1, &b, QStringLiteral("1314R0"), QStringLiteral("http://x/v")));
    QVERIFY(list.Register(1, &b, QStringLiteral("1313R0"), QStringLiteral("http://x/w")));
    QVERIFY(list.Register(2, &b, QStringLiteral("1313R0"), QStringLiteral("http://x/v")));

    // At exactly 59 seconds the first entry is still young enough to refuse its twin.
    now = now.addSecs(59);
    QVERIFY(!list.Register(1, &c, QStringLiteral("1313R0"), QStringLiteral("http://x/v")));
    // One millisecond later, at 59.001 seconds, the age passes the limit.
    now = now.addMSecs(1);
    // Older than 59 seconds and still running: the old entry steps aside.
    QVERIFY(list.Register(1, &c, QStringLiteral("1313R0"), QStringLiteral("http://x/v")));
    // There are five entries: the first four plus the new one. The entry that stepped aside keeps
    // its place at the front but is no longer active.
    const std::vector<TThreadItem> items = list.Items();
    QCOMPARE(items.size(), std::size_t(5));
    QVERIFY(!items.front().Active);
    QVERIFY(items.back().Active);
    QCOMPARE(items.back().DisplayText(), QStringLiteral("[1313R0] http://x/v"));

    // A finished request no longer blocks its twin; removal drops the thread's entries.
    list.Deactivate(1, &c);
    QVERIFY(list.Register(1, &a, QStringLiteral("1313R0"), QStringLiteral("http://x/v")));
    list.Remove(&b);
    QCOMPARE(list.Items().size(), std::size_t(3));
    for (const TThreadItem& item : list.Items())
        QVERIFY(item.Thread != &b);
}

void TestHttpThread::listUnderConcurrentUse()
{
    // Four threads race 500 times each for one request. Each registers under its own element of
    // tokens and counts in its own slot of allowed, so only the list and the atomics are shared.
    TMyThreadList list;
    constexpr int Threads = 4, Rounds = 500;
    std::vector<int> tokens(Threads);
    std::vector<int> allowed(Threads, 0);
    std::atomic<int> holders { 0 };
    std::atomic<bool> overlapped { false };
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < Rounds; ++i) {
                // All threads ask for the same request: at most one holds it at a time.
                if (list.Register(1, &tokens[t], QStringLiteral("1R0"), QStringLiteral("http://x/"))) {
                    ++allowed[t];
                    // holders counts threads between a successful Register and their Deactivate;
                    // reaching two would mean two threads held the same request at once.
                    if (++holders > 1)
                        overlapped = true;
                    --holders;
                    // Deactivating frees the request for the others, and removing drops the entry
                    // so the list ends empty, which the last check relies on.
                    list.Deactivate(1, &tokens[t]);
                    list.Remove(&tokens[t]);
                }
            }
        });
    for (std::thread& w : workers)
        w.join();
    int total = 0;
    for (int n : allowed)
        total += n;
    QVERIFY(total > 0);
    QVERIFY(!overlapped);
    QVERIFY(list.Items().empty());
}

void TestHttpThread::otherFailureCodes_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    // Each message text maps to its own code: the read time-out text to ReadTimeout, an HTTP
    // status line to Protocol, and any other text, here a socket error, to Internal.
    QTest::newRow("read timeout") << "Read Timeout" << HttpStatus::ReadTimeout;
    QTest::newRow("protocol") << "HTTP/1.1 500 Internal Server Error" << HttpStatus::Protocol;
    QTest::newRow("other") << "Socket Error # 10054" << HttpStatus::Internal;
}

void TestHttpThread::otherFailureCodes()
{
    QFETCH(QString, message);
    QFETCH(int, status);
    QCOMPARE(OtherFailureStatus(message), status);
}

void TestHttpThread::bodyArrives()
{
    TLoopbackHttp server;
    QVERIFY(server.IsListening());
    server.Route(QStringLiteral("/v"), { 200, "latestversion=1.0.7.0\r\n", {}, false });
    TMyThreadList list;
    std::vector<Outcome> calls;
    QPointer<THTTPthread> request
        = new THTTPthread(server.Url("/v?version=1"), this, Recorder(calls), 1313, list);
    QVERIFY(request->Allowed);
    // The outcome comes from the event loop, never from the constructor.
    QVERIFY(calls.empty());
    // The request is registered at once under a key built from the request id: 1313 becomes
    // "1313R0".
    QCOMPARE(list.Items().size(), std::size_t(1));
    QCOMPARE(list.Items().front().Key, QStringLiteral("1313R0"));
    // QTRY_COMPARE keeps the event loop running until the handler has been called or the default
    // wait runs out.
    QTRY_COMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].Status, HttpStatus::Ok);
    QCOMPARE(calls[0].Text, QStringLiteral("latestversion=1.0.7.0\r\n"));
    QCOMPARE(calls[0].RequestId, 1313);
    QCOMPARE(calls[0].Url, server.Url("/v?version=1"));
    QCOMPARE(server.Requests, QStringList { "/v?version=1" });
    // It frees itself and leaves the list.
    QTRY_VERIFY(!request);
    QVERIFY(list.Items().empty());
    QCOMPARE(calls.size(), std::size_t(1));
}

void TestHttpThread::failuresReport1315_data()
{
    QTest::addColumn<bool>("dead");
    QTest::addColumn<int>("httpStatus");
    // A closed port, a 404 and a 500 all end the same way: Failed, no text and a non-empty error.
    QTest::newRow("nothing listens") << true << 0;
    QTest::newRow("not found") << false << 404;
    QTest::newRow("server error") << false << 500;
}

void TestHttpThread::failuresReport1315()
{
    QFETCH(bool, dead);
    QFETCH(int, httpStatus);
    TLoopbackHttp server;
    server.Route(QStringLiteral("/v"), { httpStatus, "oops", {}, false });
    const QString url = dead ? TLoopbackHttp::DeadUrl("/v") : server.Url("/v");
    TMyThreadList list;
    std::vector<Outcome> calls;
    new THTTPthread(url, this, Recorder(calls), 1313, list);
    QTRY_COMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].Status, HttpStatus::Failed);
    QVERIFY(calls[0].Text.isEmpty());
    QVERIFY(!calls[0].Error.isEmpty());
}

void TestHttpThread::redirectIsFollowed()
{
    TLoopbackHttp server;
    // A 302 pointing at /new; the request must ask for both paths in that order and report only
    // the final body.
    server.Route(QStringLiteral("/old"), { 302, {}, server.Url("/new").toUtf8(), false });
    server.Route(QStringLiteral("/new"), { 200, "moved here", {}, false });
    TMyThreadList list;
    std::vector<Outcome> calls;
    new THTTPthread(server.Url("/old"), this, Recorder(calls), 7, list);
    QTRY_COMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].Status, HttpStatus::Ok);
    QCOMPARE(calls[0].Text, QStringLiteral("moved here"));
    QCOMPARE(server.Requests, QStringList({ "/old", "/new" }));
}

void TestHttpThread::secondRequestWhileRunningIsRefused()
{
    TLoopbackHttp server;
    // Marked slow, so the first request is still running when its twin is created.
    server.Route(QStringLiteral("/slow"), { 200, {}, {}, true });
    TMyThreadList list;
    std::vector<Outcome> first, second;
    QPointer<THTTPthread> running = new THTTPthread(server.Url("/slow"), this, Recorder(first), 1313, list);
    // Waits until the server has the first request, so it is registered and under way before its
    // twin asks.
    QTRY_COMPARE(server.Requests.size(), 1);
    auto* refused = new THTTPthread(server.Url("/slow"), this, Recorder(second), 1313, list);
    // Same id and url as the running request within 59 seconds, so the constructor refuses. The
    // handler still hears through the event loop, with Refused and "create: not allowed".
    QVERIFY(!refused->Allowed);
    QTRY_COMPARE(second.size(), std::size_t(1));
    QCOMPARE(second[0].Status, HttpStatus::Refused);
    QCOMPARE(second[0].Text, QStringLiteral("create: not allowed"));
    QCOMPARE(server.Requests.size(), 1); // nothing was sent
    QVERIFY(first.empty());
    // The running request is deleted here, before the server is destroyed at the end of this
    // scope.
    delete running.data();
}

void TestHttpThread::ownerGoneMeansNoReport()
{
    TLoopbackHttp server;
    server.Route(QStringLiteral("/slow"), { 200, {}, {}, true });
    TMyThreadList list;
    std::vector<Outcome> calls;
    {
        // The owner is a local QObject; leaving the block destroys it and, with it, the request it
        // owns.
        QObject owner;
        new THTTPthread(server.Url("/slow"), &owner, Recorder(calls), 1313, list);
        QTRY_COMPARE(server.Requests.size(), 1);
    }
    QVERIFY(list.Items().empty());
    // qWait runs the event loop for 50 ms, giving a queued report time to arrive; none must.
    QTest::qWait(50); // a late answer would arrive through the event loop
    QVERIFY(calls.empty());
}

void TestHttpThread::failingHandlerHearsOnceMore()
{
    TLoopbackHttp server;
    server.Route(QStringLiteral("/v"), { 200, "latestversion=abc", {}, false });
    TMyThreadList list;
    std::vector<Outcome> calls;
    // A copy of the recorder, called from inside the throwing handler below.
    const THttpDone record = Recorder(calls);
    QPointer<THTTPthread> request = new THTTPthread(
        server.Url("/v"), this,
        [&](int id, const QString& text, const QString& error, const QString& url, int status) {
            record(id, text, error, url, status);
            // The request catches this, logs a warning with its id and the message, and calls the
            // handler once more with Failed; the second throw is not passed on.
            throw std::runtime_error("invalid version format: abc");
        },
        1313, list);
    QTest::ignoreMessage(QtWarningMsg, "request 1313: invalid version format: abc");
    QTRY_VERIFY(!request);
    // Once with the body, once more as a failure; the second failure goes no further.
    QCOMPARE(calls.size(), std::size_t(2));
    QCOMPARE(calls[0].Status, HttpStatus::Ok);
    QCOMPARE(calls[1].Status, HttpStatus::Failed);
    QCOMPARE(calls[1].Error, QStringLiteral("invalid version format: abc"));
}

void TestHttpThread::nonWebAddressIsNotFetched()
{
    TMyThreadList list;
    std::vector<Outcome> calls;
    // A file address is turned down when the request is created: Internal status and text starting
    // "create: ".
    new THTTPthread(QStringLiteral("file:///etc/passwd"), this, Recorder(calls), 5, list);
    QTRY_COMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].Status, HttpStatus::Internal);
    QVERIFY(calls[0].Text.startsWith(QLatin1String("create: ")));
}

void TestHttpThread::bodyWithinItsLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("kept");
    // With a 1024-byte limit, a body of exactly 1024 bytes is kept; one byte more already fails.
    QTest::newRow("at the limit") << 1024 << true;
    QTest::newRow("one byte over") << 1025 << false;
    QTest::newRow("far over") << 300000 << false;
}

void TestHttpThread::bodyWithinItsLimit()
{
    QFETCH(int, size);
    QFETCH(bool, kept);
    TLoopbackHttp server;
    server.Route(QStringLiteral("/v"), { 200, QByteArray(size, 'a'), {}, false });
    TMyThreadList list;
    std::vector<Outcome> calls;
    // The first THttpLimits field is the body limit in bytes.
    new THTTPthread(server.Url("/v"), this, Recorder(calls), 1, list, THttpLimits { 1024 });
    QTRY_COMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].Status, kept ? HttpStatus::Ok : HttpStatus::Failed);
    // All bytes are 'a', so the text length equals the byte count.
    QCOMPARE(calls[0].Text.size(), kept ? size : 0);
    QCOMPARE(calls[0].Error, kept ? QString() : QStringLiteral("answer larger than 1024 bytes"));
}

void TestHttpThread::endlessBodyIsCut()
{
    TLoopbackHttp server;
    // The server sends forever. With no limit given, the request stops at 65536 bytes, the default
    // shown in the error.
    server.Route(QStringLiteral("/v"), { 200, "latestversion=1.0.7.0\r\n", {}, false, TLoopbackHttp::Answer::TFlow::Endless });
    TMyThreadList list;
    std::vector<Outcome> calls;
    new THTTPthread(server.Url("/v"), this, Recorder(calls), 1, list);
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), std::size_t(1), 20000);
    QCOMPARE(calls[0].Status, HttpStatus::Failed);
    QVERIFY(calls[0].Text.isEmpty());
    QCOMPARE(calls[0].Error, QStringLiteral("answer larger than 65536 bytes"));
}

void TestHttpThread::drippingBodyMeetsTheDeadline()
{
    TLoopbackHttp server;
    server.Route(QStringLiteral("/v"), { 200, "latestversion=1.0.7.0\r\n", {}, false, TLoopbackHttp::Answer::TFlow::Drip, 10 });
    TMyThreadList list;
    std::vector<Outcome> calls;
    // Each byte comes well within the silence time-out; only the deadline ends the request.
    new THTTPthread(server.Url("/v"), this, Recorder(calls), 1, list, THttpLimits { 65536, 300 });
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), std::size_t(1), 20000);
    QCOMPARE(calls[0].Status, HttpStatus::Failed);
    QVERIFY(calls[0].Text.isEmpty());
    QCOMPARE(calls[0].Error, QStringLiteral("no complete answer within 0.3 seconds"));
}

void TestHttpThread::headersOnlyVisitReadsNoBody()
{
    TLoopbackHttp server;
    // /old redirects to a body that never ends. With a limit of 0 no body is read, yet the
    // redirect is followed and the result is Ok with empty text.
    server.Route(QStringLiteral("/old"), { 302, {}, server.Url("/").toUtf8(), false });
    server.Route(QStringLiteral("/"), { 200, "home", {}, false, TLoopbackHttp::Answer::TFlow::Endless });
    TMyThreadList list;
    std::vector<Outcome> calls;
    new THTTPthread(server.Url("/old"), this, Recorder(calls), 1, list, THttpLimits { 0 });
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), std::size_t(1), 20000);
    QCOMPARE(calls[0].Status, HttpStatus::Ok);
    QVERIFY(calls[0].Text.isEmpty());
    QCOMPARE(server.Requests, QStringList({ "/old", "/" }));
}

QTEST_GUILESS_MAIN(TestHttpThread)
#include "tst_httpthread.moc"
