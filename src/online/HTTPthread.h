#pragma once
// One web request and its one outcome: THTTPthread fetches an address with an HTTP GET and reports
// to its completion handler on the thread that created it; TMyThreadList refuses a second identical
// request while the first one is young.
#include "base/applog.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// Outcome codes of a request.
namespace HttpStatus {
inline constexpr int Ok = 0; // the response body arrived
inline constexpr int Failed = 1315; // no connection, HTTP error or time-out
inline constexpr int Refused = 405; // the request list refused it
inline constexpr int ReadTimeout = 102;
inline constexpr int Protocol = 801;
inline constexpr int Internal = -999;
}

// The code of a failure outside the fetch itself: "Read Timeout" 102, a message naming HTTP/1.1
// 801, anything else -999.
int OtherFailureStatus(const QString& message);

// One entry of the request list.
struct TThreadItem {
    quint8 RequestKind = 0;
    const void* Thread = nullptr;
    bool Active = true;
    QDateTime Started;
    QString Url;
    QString Key;
    // "[" + Key + "] " + Url
    QString DisplayText() const;
};

// The requests under way. Every operation holds the list's lock.
class TMyThreadList {
public:
    // A request whose twin started this long ago or less is refused.
    static constexpr qint64 RefuseWithinMs = 59000;

    explicit TMyThreadList(TClock clock = &QDateTime::currentDateTime);

    // Adds an active entry unless an active entry of the same kind, url and key started within
    // RefuseWithinMs; older twins become inactive. False when refused.
    bool Register(quint8 kind, const void* thread, const QString& key, const QString& url);
    // Marks the thread's entries of that kind inactive.
    void Deactivate(quint8 kind, const void* thread);
    // Drops the thread's entries.
    void Remove(const void* thread);

    std::vector<TThreadItem> Items() const;
    void SetClock(TClock clock);

private:
    mutable QMutex m_lock;
    TClock m_clock;
    std::vector<TThreadItem> m_items;
};

// The list of the whole process.
TMyThreadList& ThreadList();

// What one request may take: at most MaxBytes of body (0: none is read, the request ends with
// success as soon as the answer's headers are in) and DeadlineMs in all, however slowly the body
// trickles in.
struct THttpLimits {
    qint64 MaxBytes = qint64(64) << 10;
    int DeadlineMs = 30000;
};

// (requestId, resultText, errorMessage, url, status)
using THttpDone = std::function<void(int, const QString&, const QString&, const QString&, int)>;

// One request. The request runs on the network layer's own machinery: the object lives on the
// creating thread, which is never blocked, and OnDone runs there. It frees itself once it has
// reported; freeing the owner first cancels the request without a report.
class THTTPthread : public QObject {
    Q_OBJECT
public:
    // Seconds without progress before a request fails.
    static constexpr int TimeoutMs = 15000;
    static constexpr quint8 RequestKind = 1;

    // Registers with list (key requestId + "R0") and starts the fetch; a refused request reports
    // 405 instead. Either way OnDone runs later from the event loop, never from here.
    THTTPthread(const QString& url, QObject* owner, THttpDone onDone, int requestId,
        TMyThreadList& list = ThreadList(), THttpLimits limits = {});
    ~THTTPthread() override;

    const QString Url;
    const int RequestId;
    bool Allowed = false;
    QString ResultText;
    QString ErrorMessage;
    int Status = HttpStatus::Ok;

signals:
    // After OnDone, just before the object goes.
    void Finished();

private:
    void Report(); // the refused path
    void ReplyFinished();
    void ReadBody();
    void HeadersIn();
    void Stop(const QString& reason); // ends the transfer; an empty reason is a success
    QString TooLarge() const;
    void CallOnDone();
    void Finish();

    THttpDone m_onDone;
    TMyThreadList& m_list;
    QNetworkAccessManager* m_http = nullptr;
    QPointer<QNetworkReply> m_reply;
    THttpLimits m_limits;
    QByteArray m_body;
    bool m_stopped = false;
    QString m_stopReason;
    int m_stage = 0; // where the work was, for "exec[%d]"
};
