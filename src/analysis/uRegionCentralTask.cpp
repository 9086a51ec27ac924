#include "analysis/uRegionCentralTask.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Progress reports closer together than this are dropped: the receiver repaints on each.
constexpr qint64 ProgressIntervalMs = 100;

} // namespace

TRegionCentralTask::TRegionCentralTask(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<TCentralProgress>();
    qRegisterMetaType<TCentralResult>();
}

TRegionCentralTask::~TRegionCentralTask()
{
    Cancel();
    Wait();
}

bool TRegionCentralTask::Start(const TGalaxy& galaxy, int threads)
{
    if (Running())
        return false;
    Wait();
    m_cancel = false;
    auto job = std::make_shared<const TCentralJob>(PrepareRegionCentral(galaxy));
    m_thread.reset(QThread::create([this, job, threads] {
        QElapsedTimer clock;
        clock.start();
        qint64 last = -ProgressIntervalMs;
        TCentralProgress latest;
        TCentralOptions options;
        options.Threads = threads;
        options.Cancelled = [this] { return m_cancel.load(); };
        options.OnProgress = [&](const TCentralProgress& progress) {
            latest = progress;
            if (clock.elapsed() - last < ProgressIntervalMs)
                return;
            last = clock.elapsed();
            emit Progress(progress);
        };
        TCentralResult result = RunRegionCentral(*job, options);
        emit Progress(latest);
        emit Finished(result);
        m_runs.fetch_add(1, std::memory_order_release);
    }));
    m_thread->setObjectName(QStringLiteral("regionCentral"));
    m_thread->start(QThread::LowPriority);
    return true;
}

void TRegionCentralTask::Cancel()
{
    m_cancel = true;
}

bool TRegionCentralTask::Running() const
{
    return m_thread && m_thread->isRunning();
}

void TRegionCentralTask::Wait()
{
    if (m_thread) {
        m_thread->wait();
        // Pairs with the count at the end of the run: QThread's wait is invisible to the race checker.
        (void)m_runs.load(std::memory_order_acquire);
    }
}

// The meta-object code beside its class, so programs that do not use the class leave it out.
#include "moc_uRegionCentralTask.cpp"
