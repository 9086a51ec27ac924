/*
 * Fetches one address with an HTTP GET and reports the outcome once through a completion handler,
 * while a process-wide request list refuses identical requests that are still young. The
 * constructor registers with the list and checks the address. A refused or malformed request
 * queues Report; otherwise it starts the transfer and wires finished, readyRead and, for
 * header-only requests, metaDataChanged. ReadBody, HeadersIn and the deadline timer end a transfer
 * through Stop, whose abort leads to ReplyFinished, where the outcome is classified. Report and
 * ReplyFinished both run CallOnDone and then Finish; the list entry is dropped only in the
 * destructor.
 */
#include "online/HTTPthread.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <exception>

int OtherFailureStatus(const QString& message)
{
    // The exact text "Read Timeout" is tested before the HTTP/1.1 substring, so it never falls
    // through to Protocol.
    if (message == QLatin1String("Read Timeout"))
        return HttpStatus::ReadTimeout;
    if (message.contains(QLatin1String("HTTP/1.1")))
        return HttpStatus::Protocol;
    return HttpStatus::Internal;
}

QString TThreadItem::DisplayText() const
{
    return QLatin1Char('[') + Key + QLatin1String("] ") + Url;
}

// ---------------------------------------------------------------------------------------------
// TMyThreadList

TMyThreadList::TMyThreadList(TClock clock)
    : m_clock(std::move(clock))
{
}

// The loop does not stop at the first old twin, so every stale twin is deactivated. A young twin
// returns false at once, and any twins already deactivated in that call stay inactive. Example: a
// twin started 59000 ms ago is refused (<=), while one started 59001 ms ago is deactivated and the
// new entry is added.
bool TMyThreadList::Register(quint8 kind, const void* thread, const QString& key, const QString& url)
{
    QMutexLocker lock(&m_lock);
    const QDateTime now = m_clock();
    for (TThreadItem& item : m_items) {
        if (item.RequestKind != kind || !item.Active || item.Url != url || item.Key != key)
            continue;
        // If the clock has gone backwards the difference is negative, and the request is refused.
        if (item.Started.msecsTo(now) <= RefuseWithinMs)
            return false;
        // A twin this old is taken as hung: it no longer holds the address.
        item.Active = false;
    }
    // The entry stays in the list, active or not, until Remove runs from the request's destructor.
    m_items.push_back(TThreadItem { kind, thread, true, now, url, key });
    return true;
}

// The entry stays listed (Items still returns it) until Remove runs.
void TMyThreadList::Deactivate(quint8 kind, const void* thread)
{
    QMutexLocker lock(&m_lock);
    for (TThreadItem& item : m_items)
        if (item.RequestKind == kind && item.Thread == thread)
            item.Active = false;
}

// Unlike Deactivate, this drops entries of every kind for the thread.
void TMyThreadList::Remove(const void* thread)
{
    QMutexLocker lock(&m_lock);
    std::erase_if(m_items, [thread](const TThreadItem& item) { return item.Thread == thread; });
}

std::vector<TThreadItem> TMyThreadList::Items() const
{
    QMutexLocker lock(&m_lock);
    // A copy is returned, so callers can walk it without holding the lock.
    return m_items;
}

void TMyThreadList::SetClock(TClock clock)
{
    QMutexLocker lock(&m_lock);
    m_clock = std::move(clock);
}

TMyThreadList& ThreadList()
{
    // A function-local static is built on first use, and that initialisation is thread-safe, with
    // the default clock.
    static TMyThreadList list;
    return list;
}

// ---------------------------------------------------------------------------------------------
// THTTPthread

namespace {

QString ExceptionText(std::exception_ptr error)
{
    try {
        // Rethrowing is the only way to reach the message inside an exception_ptr; a non-standard
        // exception gets the fixed text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Only web addresses are fetched: the network layer would read local files just as well.
QString AddressProblem(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("invalid address");
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QStringLiteral("only http and https addresses are fetched");
    return {};
}

} // namespace

THTTPthread::THTTPthread(
    const QString& url, QObject* owner, THttpDone onDone, int requestId, TMyThreadList& list, THttpLimits limits)
    : QObject(owner)
    , Url(url)
    , RequestId(requestId)
    , m_onDone(std::move(onDone))
    , m_list(list)
    , m_limits(limits)
{
    // Example: request 7 registers the key "7R0", so a second request 7 for the same url within 59
    // s is refused.
    Allowed = m_list.Register(RequestKind, this, QString::number(requestId) + QLatin1String("R0"), url);
    if (!Allowed) {
        // Queuing the call keeps the handler out of the constructor, so the caller's object is
        // fully built before OnDone runs.
        QMetaObject::invokeMethod(this, &THTTPthread::Report, Qt::QueuedConnection);
        return;
    }
    const QUrl address(url, QUrl::StrictMode);
    const QString problem = AddressProblem(address);
    if (!problem.isEmpty()) {
        // Allowed stays true here, so Report skips the refusal branch and reports this Internal
        // status and message, with the stage still 0.
        Status = HttpStatus::Internal;
        ErrorMessage = problem + QLatin1String(": ") + url;
        ResultText = QLatin1String("create: ") + ErrorMessage;
        QMetaObject::invokeMethod(this, &THTTPthread::Report, Qt::QueuedConnection);
        return;
    }
    m_stage = 2;
    m_http = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // Redirects are followed, never from https down to http; certificates are verified as usual.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(TimeoutMs);
    m_reply = m_http->get(request);
    // The network layer buffers no more than may be kept: an endless body cannot grow memory.
    m_reply->setReadBufferSize(m_limits.MaxBytes + 1);
    connect(m_reply, &QNetworkReply::finished, this, &THTTPthread::ReplyFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &THTTPthread::ReadBody);
    // With MaxBytes 0 no body is wanted: HeadersIn stops with an empty reason, which counts as
    // success.
    if (m_limits.MaxBytes == 0)
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &THTTPthread::HeadersIn);
    // The transfer time-out covers only silence; a body that drips never ends without this.
    QTimer::singleShot(m_limits.DeadlineMs, this, [this] {
        if (m_reply)
            Stop(QStringLiteral("no complete answer within %1 seconds").arg(m_limits.DeadlineMs / 1000.0));
    });
}

void THTTPthread::HeadersIn()
{
    // A redirect's headers come first; only the final answer's count.
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status attribute reads as 0 and also stops here; 3xx answers are let through so
    // the redirect can be followed.
    if (status < 300 || status >= 400)
        Stop({});
}

void THTTPthread::ReadBody()
{
    if (!m_reply)
        return;
    // Example: with MaxBytes 10, 8 bytes held and 5 available, 2 bytes are read and 3 remain, so
    // the request stops as too large.
    const qint64 room = m_limits.MaxBytes - m_body.size();
    m_body += m_reply->read(room);
    if (m_reply->bytesAvailable() > 0)
        Stop(TooLarge());
}

QString THTTPthread::TooLarge() const
{
    return QStringLiteral("answer larger than %1 bytes").arg(m_limits.MaxBytes);
}

void THTTPthread::Stop(const QString& reason)
{
    // The first reason wins: a deadline that fires after a size stop changes nothing.
    if (m_stopped || !m_reply)
        return;
    m_stopped = true;
    m_stopReason = reason;
    m_reply->abort(); // finishes the reply at once: ReplyFinished reports
}

THTTPthread::~THTTPthread()
{
    if (m_reply) {
        // Going before the answer (the owner went): no report.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_list.Remove(this);
}

void THTTPthread::Report()
{
    if (!Allowed) {
        m_stage = 1;
        Status = HttpStatus::Refused;
        ResultText = QStringLiteral("create: not allowed");
    }
    CallOnDone();
    Finish();
}

void THTTPthread::ReplyFinished()
{
    // m_reply is cleared first so the timer, ReadBody and the destructor all see no transfer.
    // deleteLater is used because this runs inside the reply's own signal.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_stopped && m_stopReason.isEmpty()) {
        ResultText.clear();
        Status = HttpStatus::Ok;
    } else if (m_stopped) {
        ResultText.clear();
        ErrorMessage = m_stopReason;
        Status = HttpStatus::Failed;
    } else if (reply->error() == QNetworkReply::NoError) {
        m_body += reply->read(m_limits.MaxBytes - m_body.size());
        const bool tooLarge = reply->bytesAvailable() > 0;
        ResultText = tooLarge ? QString() : QString::fromUtf8(m_body);
        ErrorMessage = tooLarge ? TooLarge() : QString();
        Status = tooLarge ? HttpStatus::Failed : HttpStatus::Ok;
    } else {
        ResultText.clear();
        // An unrequested cancellation arises from the transfer time-out; 15000 / 1000 gives "15
        // seconds".
        ErrorMessage = reply->error() == QNetworkReply::OperationCanceledError
            ? QStringLiteral("no answer within %1 seconds").arg(TimeoutMs / 1000)
            : reply->errorString();
        Status = HttpStatus::Failed;
    }
    m_stage = 3;
    CallOnDone();
    Finish();
}

// Nothing escapes this method, so Finish always runs. If the retry also throws, the status comes
// from OtherFailureStatus and ResultText becomes "exec[4]".
void THTTPthread::CallOnDone()
{
    if (!m_onDone)
        return;
    std::exception_ptr failure;
    try {
        m_onDone(RequestId, ResultText, ErrorMessage, Url, Status);
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The handler's failure is reported to it like a failed fetch, once.
    m_stage = 4;
    Status = HttpStatus::Failed;
    ResultText.clear();
    ErrorMessage = ExceptionText(failure);
    try {
        m_onDone(RequestId, ResultText, ErrorMessage, Url, Status);
    } catch (...) {
        ErrorMessage = ExceptionText(std::current_exception());
        Status = OtherFailureStatus(ErrorMessage);
        ResultText = QStringLiteral("exec[%1]").arg(m_stage);
        qWarning("request %d: %s", RequestId, qPrintable(ErrorMessage));
    }
}

void THTTPthread::Finish()
{
    // The entry is only deactivated here; the destructor, run by deleteLater, removes it.
    m_list.Deactivate(RequestKind, this);
    emit Finished();
    deleteLater();
}

// The meta-object code beside its class, so programs that do not use the class leave it out.
#include "moc_HTTPthread.cpp"
