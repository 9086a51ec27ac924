#pragma once
// The region central generator on a thread of its own. What it needs is taken from the galaxy when
// it starts; its progress and its result reach the owner's thread as queued signals carrying copies,
// and a cancel stops every thread after its current system.

#include "analysis/uRegionCentral.h"

#include <QMetaType>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

Q_DECLARE_METATYPE(TCentralProgress)
Q_DECLARE_METATYPE(TCentralResult)

class TRegionCentralTask : public QObject {
    Q_OBJECT
public:
    explicit TRegionCentralTask(QObject* parent = nullptr);
    // Cancels a running generation and waits for it.
    ~TRegionCentralTask() override;

    // On the galaxy's thread; threads 0 uses every core. False while a generation runs.
    bool Start(const TGalaxy& galaxy, int threads = 0);
    void Cancel();
    bool Running() const;
    // Until the thread has ended; Finished may still be on its way.
    void Wait();

signals:
    // A few times a second at most, and once at the end.
    void Progress(const TCentralProgress& progress);
    // Once per Start, last.
    void Finished(const TCentralResult& result);

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel { false };
    std::atomic<int> m_runs { 0 }; // runs finished, published to Wait()
};
