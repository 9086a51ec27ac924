#pragma once
// Reading the game client's log files: which event last tells where the character is, and
// which solar system that event names. TLogParser reads a log whole; TLogReader keeps what it
// read of one file and afterwards parses only what the client appended.
#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

// Kind of a log line. The values index the monitor's kind filter; 8 is not assigned.
enum class TLogLineKind : quint8 {
    leDockRequested = 0,
    leDockAccepted = 1,
    leDockingPerimeter = 2,
    leUndocking = 3,
    leWarpToStargate = 4,
    leAutopilotWarpToStargate = 5,
    leStargateJump = 6,
    leAutopilotJump = 7,
    leAutopilotEngaged = 9,
    leAutopilotApproaching = 10,
    leWaypointReached = 11,
    leWarping = 12,
    leCombat = 13,
    leEmptyLog = 14,
    leNone = 15,
    leOtherNotice = 16,
};

// The enumerator's name ("leStargateJump"); empty for a value that is not assigned.
QString LogLineKindName(TLogLineKind kind);

// What a parse returns: the deciding line and what it names.
struct TLogReading {
    TLogLineKind Kind = TLogLineKind::leNone;
    QDateTime Time; // of the deciding line
    QString RawLine;
    QString SystemName;
    QString Location;
    QString CharacterName; // from the first "Listener:" header

    bool operator==(const TLogReading&) const = default;
};
Q_DECLARE_METATYPE(TLogReading)

// The time given to lines without a valid time stamp; tests fix it.
using TLogClock = std::function<QDateTime()>;

class TLogParser {
public:
    // The reading of a whole log file. A missing, unreadable or vanishing file gives leNone with
    // empty texts. The file is only read, never locked against its writer.
    TLogReading ParseLogFile(const QString& fileName) const;
    // The decision over a whole log text.
    TLogReading ParseLogText(const QString& text) const;
    // The classification of one line (no character name).
    TLogReading ParseLogLine(const QString& line) const;
    // "[ yyyy.MM.dd hh:mm:ss ]" to a local date-time; anything else gives Clock().
    QDateTime ParseLogTimestamp(const QString& text) const;

    TLogClock Clock = &QDateTime::currentDateTime;
};

// Reads one log file again and again, parsing only what was appended since the last read. The
// reading always equals ParseLogFile of the whole file; a file that shrank, was replaced or was
// rewritten in place is read whole again.
class TLogReader {
public:
    TLogReader();
    ~TLogReader();
    TLogReader(TLogReader&&) noexcept;
    TLogReader& operator=(TLogReader&&) noexcept;

    TLogReading Read(const QString& fileName);
    // Forgets what was read, so the next Read parses the whole file.
    void Reset();

    // How the last Read went: whether it started from the previous state, and how many bytes it
    // read from the file.
    bool LastReadIncremental() const;
    qint64 LastBytesRead() const;
    // What the last Read could not read or passed over ("path: reason"); empty when nothing.
    QString LastProblem() const;
    // Whether the last Read could not read the file at all (missing, special, unreadable).
    bool LastReadFailed() const;

    TLogClock Clock = &QDateTime::currentDateTime;
    // Asked between reads: true ends the read with no reading and no problem.
    std::function<bool()> Cancelled;

    struct TState;

private:
    std::unique_ptr<TState> m_state;
};
