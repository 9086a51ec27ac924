#include "tracking/uLogparser.h"
#include "base/functions.h"
#include "base/uFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Reads start small, since the answer is mostly near the end (the walk) or the start (the
// header), and double up to the largest chunk.
constexpr qint64 kFirstChunk = 4 * 1024;
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kListenerChunk = 1024 * 1024;
// Longer lines are passed over unread: nothing the client writes comes near this.
constexpr qint64 kMaxLine = 64 * 1024 * 1024;
// A character name without a line end is cut here.
constexpr qint64 kMaxName = 4096;
// UTF-16 logs are decoded in memory; larger ones are not read.
constexpr qint64 kMaxDecoded = 512 * 1024 * 1024;
constexpr qint64 kFingerprint = 64;

const QByteArray kListener = QByteArrayLiteral("Listener:");

using Kind = TLogLineKind;

bool Decides(Kind kind)
{
    return kind != Kind::leNone && kind != Kind::leOtherNotice;
}

// Blanks and control characters off both ends.
QString Trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// The system of a station name: the part before the first '-', up to its first blank.
QString StationSystem(const QString& location)
{
    const qsizetype dash = location.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {};
    const QString head = location.left(dash);
    const qsizetype blank = head.indexOf(QLatin1Char(' '));
    return blank < 0 ? head : head.left(blank);
}

// The bytes of a log text, read by position.
class TSource {
public:
    virtual ~TSource() = default;
    virtual qint64 Size() const = 0;
    // Exactly len bytes from pos into out, or false.
    virtual bool Read(qint64 pos, qint64 len, QByteArray& out) = 0;
    qint64 BytesRead = 0;
    int SkippedLines = 0; // passed over as too long
};

class TMemorySource final : public TSource {
public:
    explicit TMemorySource(QByteArray data)
        : m_data(std::move(data))
    {
    }
    qint64 Size() const override { return m_data.size(); }
    bool Read(qint64 pos, qint64 len, QByteArray& out) override
    {
        if (pos < 0 || len < 0 || pos + len > m_data.size())
            return false;
        out = QByteArray::fromRawData(m_data.constData() + pos, len);
        BytesRead += len;
        return true;
    }

private:
    QByteArray m_data;
};

// A file from base to the size it had when opened; bytes appended later are not seen.
class TFileSource final : public TSource {
public:
    TFileSource(QFile& file, qint64 base, qint64 size, const std::function<bool()>& cancelled = {})
        : m_file(file)
        , m_base(base)
        , m_size(size)
        , m_cancelled(cancelled)
    {
    }
    qint64 Size() const override { return m_size; }
    bool Read(qint64 pos, qint64 len, QByteArray& out) override
    {
        // a stop request ends even the read of a huge file within one chunk
        if (m_cancelled && m_cancelled()) {
            Cancelled = true;
            return false;
        }
        if (pos < 0 || len < 0 || pos + len > m_size || !m_file.seek(m_base + pos))
            return false;
        out.resize(len);
        qint64 got = 0;
        while (got < len) {
            const qint64 n = m_file.read(out.data() + got, len - got);
            if (n <= 0)
                return false; // truncated or failing while read
            got += n;
        }
        BytesRead += len;
        return true;
    }

    bool Cancelled = false;

private:
    QFile& m_file;
    qint64 m_base;
    qint64 m_size;
    const std::function<bool()> m_cancelled; // a copy: callers may pass a temporary
};

// Walks the lines of a source from the last to the first. Lines end in CR LF, CR or LF; a line
// end at the very end opens no further line.
class TBackwardLines {
public:
    explicit TBackwardLines(TSource& source)
        : m_source(source)
    {
        qint64 end = source.Size();
        m_more = end > 0;
        char c = 0;
        if (m_more && ByteAt(end - 1, c)) {
            if (c == '\n' || c == '\r')
                --end;
            if (c == '\n' && end > 0 && ByteAt(end - 1, c) && c == '\r')
                --end;
        }
        m_end = end;
    }

    // The previous line and where it starts; its bytes stay valid until the next call. False
    // when no line is left or reading failed.
    bool Next(QByteArrayView& line, qint64& start)
    {
        if (!m_more || m_failed)
            return false;
        const qint64 end = m_end;
        if (!FindStart(end, start))
            return false;
        if (start == 0) {
            m_more = false;
        } else {
            qint64 previous = start - 1;
            char c = 0;
            if (!ByteAt(previous, c))
                return false;
            if (c == '\n' && previous > 0) {
                char before = 0;
                if (!ByteAt(previous - 1, before))
                    return false;
                if (before == '\r')
                    --previous;
            }
            m_end = previous;
        }
        const qint64 length = end - start;
        if (start >= m_cacheStart && end <= m_cacheStart + m_cache.size()) {
            line = QByteArrayView(m_cache).sliced(start - m_cacheStart, length);
        } else if (length > kMaxLine) {
            ++m_source.SkippedLines;
            line = {};
        } else {
            if (!m_source.Read(start, length, m_line))
                return Fail();
            line = m_line;
        }
        return true;
    }

    bool Failed() const { return m_failed; }

private:
    bool Fail()
    {
        m_failed = true;
        return false;
    }

    // Loads the chunk that ends just after pos.
    bool Load(qint64 pos)
    {
        const qint64 start = std::max<qint64>(0, pos + 1 - m_chunk);
        m_chunk = std::min(kChunk, m_chunk * 2);
        QByteArray chunk;
        if (!m_source.Read(start, pos + 1 - start, chunk))
            return Fail();
        m_cache = std::move(chunk);
        m_cacheStart = start;
        return true;
    }

    bool ByteAt(qint64 pos, char& c)
    {
        if (pos < m_cacheStart || pos >= m_cacheStart + m_cache.size())
            if (!Load(pos))
                return false;
        c = m_cache.at(pos - m_cacheStart);
        return true;
    }

    // The start of the line ending at end: just after the nearest CR or LF before it.
    bool FindStart(qint64 end, qint64& start)
    {
        qint64 i = end - 1;
        while (i >= 0) {
            if (i < m_cacheStart || i >= m_cacheStart + m_cache.size())
                if (!Load(i))
                    return false;
            // the nearest LF, then a CR after it if there is one
            const char* data = m_cache.constData();
            const std::size_t length = std::size_t(i - m_cacheStart + 1);
            const char* lf = static_cast<const char*>(::memrchr(data, '\n', length));
            const char* from = lf ? lf + 1 : data;
            const char* cr
                = static_cast<const char*>(::memrchr(from, '\r', length - std::size_t(from - data)));
            if (cr || lf) {
                start = m_cacheStart + ((cr ? cr : lf) - data) + 1;
                return true;
            }
            i = m_cacheStart - 1;
        }
        start = 0;
        return true;
    }

    TSource& m_source;
    qint64 m_end = 0;
    bool m_more = false;
    bool m_failed = false;
    QByteArray m_cache;
    qint64 m_cacheStart = 0;
    qint64 m_chunk = kFirstChunk;
    QByteArray m_line;
};

// The phrases the rules test, all lower case.
enum TPhrase : int {
    pNotify,
    pCombat,
    pNone,
    pAutopilot,
    pAutopilotEngaged,
    pAutopilotWarpingTo,
    pStargate,
    pAutopilotApproaching,
    pAutopilotJumpingTo,
    pWaypointReached,
    pDockAccepted,
    pRequestedToDockAt,
    pDockingPerimeter,
    pWarpingToStargate,
    pCantNavigate,
    pWarpingTo,
    pFirstNotice,
    pUndockingFrom = pFirstNotice + 10,
    pJumpingToStargate,
    pCount
};

constexpr std::string_view kPhrases[pCount] = { "(notify)", "(combat)", "(none)", "autopilot",
    "autopilot engaged", "autopilot warping to", "stargate", "autopilot approaching", "autopilot jumping to",
    "waypoint reached", "your docking request has been accepted", "requested to dock at",
    "setting course to docking perimeter", "warping to stargate", "can't navigate while warping",
    "warping to",
    // notices that say nothing about the location
    "loading the missile into", "loading the torpedo into", "you cannot load or unload",
    "training of the skill", "trade with", "please wait while ship is entering hangar",
    "desired speed altered", "your cargo hold is full", "deactivates as it finds its asteroid",
    "you have initiated aggression against",
    // (none) lines
    "undocking from", "jumping to stargate" };

constexpr quint64 kNoticeMask = ((quint64(1) << 10) - 1) << pFirstNotice;

// Classifies lines by the phrases they hold. Phrases are ASCII, so matching runs on an
// ASCII-lowered copy of the line's bytes, whose positions are those of the line itself. One pass
// over the line finds every phrase it holds.
class TClassifier {
public:
    // The kind of the line; with fields, also its raw line, system and location.
    Kind Classify(QByteArrayView line, TLogReading* fields = nullptr)
    {
        // Candidates by first byte, each with its first four bytes to test before the rest.
        struct TCandidates {
            quint8 Count = 0;
            quint8 Phrase[6] {};
            quint32 Head[6] {};
        };
        static const auto byFirstByte = [] {
            std::array<TCandidates, 256> table {};
            for (int p = 0; p < pCount; ++p) {
                TCandidates& c = table[quint8(kPhrases[p][0])];
                c.Phrase[c.Count] = quint8(p);
                std::memcpy(&c.Head[c.Count], kPhrases[p].data(), 4);
                ++c.Count;
            }
            return table;
        }();
        const std::size_t n = std::size_t(line.size());
        m_low.resize(n + 4); // room to load four bytes at any position
        const char* src = line.data();
        char* low = m_low.data();
        for (std::size_t i = 0; i < n; ++i) {
            const char c = src[i];
            low[i] = (unsigned char)(c - 'A') < 26u ? char(c + 32) : c;
        }
        std::memset(low + n, 0, 4);
        m_found = 0;
        // every rule needs one of the three message kinds: most lines are settled by them
        const std::string_view text(low, n);
        bool scan = true;
        if (text.find(kPhrases[pNotify]) == std::string_view::npos) {
            if (text.find(kPhrases[pCombat]) != std::string_view::npos) {
                m_found = quint64(1) << pCombat;
                scan = false;
            } else if (text.find(kPhrases[pNone]) == std::string_view::npos) {
                scan = false; // nothing else can match
            }
        }
        for (std::size_t i = 0; scan && i < n; ++i) {
            const TCandidates& c = byFirstByte[quint8(low[i])];
            if (c.Count == 0)
                continue;
            quint32 head;
            std::memcpy(&head, low + i, 4);
            for (int k = 0; k < c.Count; ++k) {
                if (c.Head[k] != head)
                    continue;
                const std::string_view phrase = kPhrases[c.Phrase[k]];
                if (n - i >= phrase.size()
                    && std::memcmp(low + i + 4, phrase.data() + 4, phrase.size() - 4) == 0)
                    m_found |= quint64(1) << c.Phrase[k];
            }
        }
        m_low.resize(std::size_t(line.size()));
        m_line = line;
        m_fields = fields;
        if (fields) {
            fields->RawLine = QString::fromUtf8(line);
            fields->SystemName.clear();
            fields->Location.clear();
        }
        const Kind kind = Decide();
        if (fields)
            fields->Kind = kind;
        return kind;
    }

private:
    bool Has(TPhrase phrase) const { return m_found & (quint64(1) << phrase); }

    // The original text after the first occurrence of the phrase.
    QString After(TPhrase phrase) const
    {
        const std::size_t at = std::string_view(m_low).find(kPhrases[phrase]);
        return QString::fromUtf8(m_line.sliced(qsizetype(at + kPhrases[phrase].size())));
    }

    void SetLocation(const QString& location)
    {
        m_fields->Location = location;
        m_fields->SystemName = StationSystem(location);
    }

    Kind Decide()
    {
        if (Has(pNotify))
            return Has(pAutopilot) ? Autopilot() : Notify();
        if (Has(pCombat))
            return Kind::leCombat;
        if (Has(pNone))
            return NoneLine();
        return Kind::leNone;
    }

    Kind Autopilot()
    {
        if (Has(pAutopilotEngaged))
            return Kind::leAutopilotEngaged;
        if (Has(pAutopilotWarpingTo) && Has(pStargate)) {
            if (m_fields) {
                QString rest = After(pAutopilotWarpingTo);
                rest.chop(8); // the trailing word stargate
                m_fields->SystemName = Trim(rest);
            }
            return Kind::leAutopilotWarpToStargate;
        }
        if (Has(pAutopilotApproaching))
            return Kind::leAutopilotApproaching;
        if (Has(pAutopilotJumpingTo)) {
            if (m_fields)
                m_fields->SystemName = Trim(After(pAutopilotJumpingTo));
            return Kind::leAutopilotJump;
        }
        if (Has(pWaypointReached))
            return Kind::leWaypointReached;
        return Kind::leNone;
    }

    Kind Notify()
    {
        if (Has(pDockAccepted))
            return Kind::leDockAccepted;
        if (Has(pRequestedToDockAt)) {
            if (m_fields) {
                QString rest = After(pRequestedToDockAt);
                rest.chop(7); // the trailing word station
                SetLocation(Trim(rest));
            }
            return Kind::leDockRequested;
        }
        if (Has(pDockingPerimeter))
            return Kind::leDockingPerimeter;
        if (Has(pWarpingToStargate)) {
            if (m_fields) {
                QString rest = After(pWarpingToStargate);
                const qsizetype open = rest.indexOf(QLatin1Char('('));
                if (open >= 0)
                    rest = rest.mid(open + 1);
                const qsizetype close = rest.indexOf(QLatin1Char(')'));
                m_fields->SystemName = close < 0 ? QString() : rest.left(close);
            }
            return Kind::leWarpToStargate;
        }
        if (Has(pCantNavigate))
            return Kind::leOtherNotice;
        if (Has(pWarpingTo)) {
            if (m_fields) {
                const QString rest = After(pWarpingTo);
                if (rest.contains(QLatin1Char('-'))) {
                    SetLocation(Trim(rest));
                } else {
                    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
                    m_fields->SystemName = blank < 0 ? rest : rest.left(blank);
                }
            }
            return Kind::leWarping;
        }
        if (m_found & kNoticeMask)
            return Kind::leOtherNotice;
        return Kind::leNone;
    }

    Kind NoneLine()
    {
        if (Has(pUndockingFrom)) {
            if (m_fields) {
                QString rest = After(pUndockingFrom);
                // "to" joins the station to the destination; matched with its case, even inside a word
                const qsizetype to = rest.lastIndexOf(QLatin1String("to"));
                if (to >= 0)
                    rest.truncate(to);
                SetLocation(Trim(rest));
            }
            return Kind::leUndocking;
        }
        if (Has(pJumpingToStargate)) {
            if (m_fields) {
                QString rest = After(pJumpingToStargate);
                const qsizetype in = rest.indexOf(QLatin1String(") in "), 0, Qt::CaseInsensitive);
                if (in >= 0)
                    rest = rest.mid(in + 5);
                const qsizetype blank = rest.indexOf(QLatin1Char(' '));
                m_fields->SystemName = blank < 0 ? QString() : rest.left(blank);
            }
            return Kind::leStargateJump;
        }
        return Kind::leNone;
    }

    std::string m_low;
    quint64 m_found = 0;
    QByteArrayView m_line;
    TLogReading* m_fields = nullptr;
};

// Where the walk over a text ended: the reading (without time and name) and the start of the
// line where the backward walk stopped.
struct TDecision {
    TLogReading Reading;
    qint64 StoppedAt = 0;
};

// What an earlier walk over the same file learnt: lines starting before Floor are unchanged.
struct TPrefix {
    qint64 Floor = 0;
    TDecision Old;
};

// The backward walk and the docking look-back. False when reading failed or there are no lines.
bool Walk(TSource& source, const TPrefix* prefix, TDecision& out, qint64& lastLineStart)
{
    TClassifier classifier;
    TBackwardLines lines(source);
    QByteArrayView line;
    qint64 start = 0;
    bool first = true;
    bool stopped = false;
    while (lines.Next(line, start)) {
        if (first) {
            lastLineStart = start;
            first = false;
        }
        // Older lines are as they were, and the earlier walk went past the changed tail.
        if (prefix && start < prefix->Floor && prefix->Old.StoppedAt < prefix->Floor) {
            out = prefix->Old;
            return true;
        }
        if (!Decides(classifier.Classify(line)) && start > 0)
            continue;
        classifier.Classify(line, &out.Reading);
        out.StoppedAt = start;
        stopped = true;
        break;
    }
    if (!stopped || lines.Failed())
        return false;
    if (out.Reading.Kind != Kind::leDockAccepted)
        return true;
    // An acceptance names no station: the newest request line before it does.
    while (lines.Next(line, start)) {
        const Kind kind = classifier.Classify(line);
        if (kind != Kind::leDockRequested && start > 0)
            continue;
        classifier.Classify(line, &out.Reading);
        out.Reading.Kind = kind == Kind::leDockRequested ? Kind::leDockAccepted : Kind::leNone;
        return true;
    }
    if (lines.Failed())
        return false;
    out.Reading.Kind = Kind::leNone; // the acceptance is the first line
    return true;
}

// The first "Listener:" at or after from; -1 when there is none, -2 when reading failed.
qint64 FindListener(TSource& source, qint64 from)
{
    const qint64 size = source.Size();
    QByteArray chunk;
    qint64 chunkSize = kFirstChunk;
    for (qint64 pos = std::max<qint64>(0, from); pos < size;) {
        const qint64 length = std::min(chunkSize, size - pos);
        chunkSize = std::min(kListenerChunk, chunkSize * 2);
        if (!source.Read(pos, length, chunk))
            return -2;
        const qsizetype at = chunk.indexOf(kListener);
        if (at >= 0)
            return pos + at;
        if (pos + length >= size)
            break;
        pos += length - (kListener.size() - 1); // a header may straddle two chunks
    }
    return -1;
}

// The name after the header at pos: one character after "Listener:" is skipped (the blank),
// the rest of the line is the name. complete is false when the file ends inside the name.
bool ReadName(TSource& source, qint64 pos, QString& name, bool& complete)
{
    const qint64 from = pos + kListener.size();
    const qint64 length = std::min(kMaxName, source.Size() - from);
    QByteArray bytes;
    if (length > 0 && !source.Read(from, length, bytes))
        return false;
    qsizetype end = 0;
    while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n')
        ++end;
    complete = end < bytes.size() || length == kMaxName;
    // Names differing only in bytes of another encoding stay different characters.
    name = Trim(DecodeLenient(QByteArrayView(bytes.constData(), end)).mid(1));
    return true;
}

// The time stamp of a line: the text up to its first ']'; none gives the parser's clock.
QDateTime LineTime(const TLogParser& parser, const QString& line)
{
    const qsizetype bracket = line.indexOf(QLatin1Char(']'));
    return bracket < 0 ? parser.Clock() : parser.ParseLogTimestamp(Trim(line.left(bracket + 1)));
}

// The whole-text parse; false when reading failed.
bool ParseSource(TSource& source, const TLogParser& parser, TLogReading& result)
{
    result = {};
    if (source.Size() == 0) {
        result.Kind = Kind::leEmptyLog;
        return true;
    }
    TDecision decision;
    qint64 lastLineStart = 0;
    if (!Walk(source, nullptr, decision, lastLineStart))
        return false;
    const qint64 listener = FindListener(source, 0);
    QString name;
    bool complete = false;
    if (listener == -2 || (listener >= 0 && !ReadName(source, listener, name, complete)))
        return false;
    result = decision.Reading;
    result.CharacterName = name;
    result.Time = LineTime(parser, result.RawLine);
    return true;
}

enum class TEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

TEncoding DetectEncoding(QFile& file)
{
    const QByteArray head = file.peek(3);
    if (head.startsWith("\xEF\xBB\xBF"))
        return TEncoding::Utf8Bom;
    if (head.startsWith("\xFF\xFE"))
        return TEncoding::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return TEncoding::Utf16BE;
    return TEncoding::Utf8;
}

// Opens a regular file only: a pipe or device would block or never end.
bool OpenLog(QFile& file)
{
    const QFileInfo info(file.fileName());
    return info.exists() && info.isFile() && file.open(QIODevice::ReadOnly);
}

// A UTF-16 log as UTF-8 text; false when unreadable or too large.
bool DecodeUtf16(QFile& file, TEncoding encoding, QByteArray& text)
{
    if (file.size() > kMaxDecoded)
        return false;
    file.seek(0);
    const QByteArray raw = file.readAll();
    QStringDecoder decoder(
        encoding == TEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    QString decoded = decoder.decode(QByteArrayView(raw).sliced(2));
    text = decoded.toUtf8();
    return true;
}

} // namespace

QString LogLineKindName(TLogLineKind kind)
{
    switch (kind) {
    case Kind::leDockRequested:
        return QStringLiteral("leDockRequested");
    case Kind::leDockAccepted:
        return QStringLiteral("leDockAccepted");
    case Kind::leDockingPerimeter:
        return QStringLiteral("leDockingPerimeter");
    case Kind::leUndocking:
        return QStringLiteral("leUndocking");
    case Kind::leWarpToStargate:
        return QStringLiteral("leWarpToStargate");
    case Kind::leAutopilotWarpToStargate:
        return QStringLiteral("leAutopilotWarpToStargate");
    case Kind::leStargateJump:
        return QStringLiteral("leStargateJump");
    case Kind::leAutopilotJump:
        return QStringLiteral("leAutopilotJump");
    case Kind::leAutopilotEngaged:
        return QStringLiteral("leAutopilotEngaged");
    case Kind::leAutopilotApproaching:
        return QStringLiteral("leAutopilotApproaching");
    case Kind::leWaypointReached:
        return QStringLiteral("leWaypointReached");
    case Kind::leWarping:
        return QStringLiteral("leWarping");
    case Kind::leCombat:
        return QStringLiteral("leCombat");
    case Kind::leEmptyLog:
        return QStringLiteral("leEmptyLog");
    case Kind::leNone:
        return QStringLiteral("leNone");
    case Kind::leOtherNotice:
        return QStringLiteral("leOtherNotice");
    }
    return {};
}

// ---- TLogParser

TLogReading TLogParser::ParseLogFile(const QString& fileName) const
{
    try {
        QFile file(fileName);
        if (!OpenLog(file))
            return {};
        const TEncoding encoding = DetectEncoding(file);
        TLogReading result;
        if (encoding == TEncoding::Utf16LE || encoding == TEncoding::Utf16BE) {
            QByteArray text;
            if (!DecodeUtf16(file, encoding, text))
                return {};
            TMemorySource source(text);
            return ParseSource(source, *this, result) ? result : TLogReading {};
        }
        const qint64 base = encoding == TEncoding::Utf8Bom ? 3 : 0;
        TFileSource source(file, base, file.size() - base);
        return ParseSource(source, *this, result) ? result : TLogReading {};
    } catch (...) {
        // out of memory on a monstrous file, or anything else: no reading
        return {};
    }
}

TLogReading TLogParser::ParseLogText(const QString& text) const
{
    TMemorySource source(text.toUtf8());
    TLogReading result;
    return ParseSource(source, *this, result) ? result : TLogReading {};
}

TLogReading TLogParser::ParseLogLine(const QString& line) const
{
    TLogReading result;
    const QByteArray bytes = line.toUtf8();
    TClassifier().Classify(bytes, &result);
    result.Time = LineTime(*this, result.RawLine);
    return result;
}

QDateTime TLogParser::ParseLogTimestamp(const QString& text) const
{
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return Clock();
    // 1-based positions: year 3..6, month 8..9, day 11..12, hour 14..15, minute 17..18, second 20..21
    const auto part = [&text](qsizetype from, qsizetype length) {
        const QString digits = text.mid(from - 1, length);
        if (digits.size() != length)
            return -1;
        int value = 0;
        for (QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    const int year = part(3, 4), month = part(8, 2), day = part(11, 2);
    const int hour = part(14, 2), minute = part(17, 2), second = part(20, 2);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (year < 1 || !date.isValid() || !time.isValid())
        return Clock();
    const QDateTime result(date, time);
    return result.isValid() ? result : Clock();
}

// ---- TLogReader

namespace {

// A hash of what appending leaves as it was in the first size bytes: their first 4 KiB, 32 blocks
// spread over them and their last bytes. A log rewritten in place, even with the same first and
// last bytes, differs in one of them (its header carries the session's start); hashing all of it
// would make every read of a growing log a whole one.
bool PartFingerprint(TSource& source, qint64 size, size_t& hash)
{
    constexpr qint64 headSpan = 4096;
    constexpr int blocks = 32;
    QByteArray spans, piece;
    const auto take = [&](qint64 from, qint64 length) {
        length = std::min(length, size - from);
        if (length <= 0)
            return true;
        if (!source.Read(from, length, piece))
            return false;
        spans += piece;
        return true;
    };
    if (!take(0, headSpan))
        return false;
    if (size > headSpan)
        for (int i = 1; i <= blocks; ++i)
            if (!take(headSpan + (size - headSpan) * i / (blocks + 1), kFingerprint))
                return false;
    if (!take(std::max<qint64>(0, size - kFingerprint), kFingerprint))
        return false;
    hash = qHash(spans, size_t(size));
    return true;
}

} // namespace

struct TLogReader::TState {
    bool Valid = false;
    quint64 Device = 0, Inode = 0;
    qint64 Base = 0;
    qint64 Size = 0;
    size_t Fingerprint = 0; // of the part read, as PartFingerprint gives it
    qint64 Floor = 0; // lines starting before this cannot change by appending
    TDecision Decision;
    qint64 ListenerSearchedTo = 0; // no header starts before this
    qint64 ListenerPos = -1;
    QString Name;
    bool NameComplete = false;
    bool LastIncremental = false;
    qint64 LastBytesRead = 0;
    QString Problem;
    bool Failed = false; // the last read could not read the file
};

TLogReader::TLogReader()
    : m_state(std::make_unique<TState>())
{
}
TLogReader::~TLogReader() = default;
TLogReader::TLogReader(TLogReader&&) noexcept = default;
TLogReader& TLogReader::operator=(TLogReader&&) noexcept = default;

void TLogReader::Reset()
{
    *m_state = TState {};
}

bool TLogReader::LastReadIncremental() const
{
    return m_state->LastIncremental;
}
qint64 TLogReader::LastBytesRead() const
{
    return m_state->LastBytesRead;
}
QString TLogReader::LastProblem() const
{
    return m_state->Problem;
}
bool TLogReader::LastReadFailed() const
{
    return m_state->Failed;
}

TLogReading TLogReader::Read(const QString& fileName)
{
    TState& s = *m_state;
    s.LastIncremental = false;
    s.LastBytesRead = 0;
    s.Problem.clear();
    s.Failed = false;
    TLogParser parser;
    parser.Clock = Clock;
    // Forgets the file and says why nothing was read.
    const auto fail = [this, &fileName](const QString& why) {
        Reset();
        m_state->Failed = true;
        if (!why.isEmpty())
            m_state->Problem = QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + why;
        return TLogReading {};
    };
    try {
        QFile file(fileName);
        if (!OpenLog(file)) {
            const QString problem = FileReadProblem(fileName);
            return fail(problem.isEmpty() ? file.errorString() : problem);
        }
        const TEncoding encoding = DetectEncoding(file);
        if (encoding == TEncoding::Utf16LE || encoding == TEncoding::Utf16BE) {
            Reset(); // positions in the decoded text are not those of the file: always whole
            if (file.size() > kMaxDecoded)
                return fail(QStringLiteral("UTF-16 log larger than %1 MB not read").arg(kMaxDecoded >> 20));
            return parser.ParseLogFile(fileName);
        }
        quint64 device = 0, inode = 0;
#ifdef Q_OS_UNIX
        struct stat st { };
        if (::fstat(file.handle(), &st) == 0) {
            device = quint64(st.st_dev);
            inode = quint64(st.st_ino);
        }
#endif
        const qint64 base = encoding == TEncoding::Utf8Bom ? 3 : 0;
        TFileSource source(file, base, file.size() - base, Cancelled);
        const qint64 size = source.Size();
        const auto readFailed = [&] {
            return fail(source.Cancelled
                    ? QString()
                    : QStringLiteral("changed while being read; read again at its next change"));
        };

        size_t before = 0;
        const bool incremental = s.Valid && s.Size > 0 && size > s.Size && device == s.Device
            && inode == s.Inode && base == s.Base && PartFingerprint(source, s.Size, before)
            && before == s.Fingerprint;

        TLogReading result;
        if (size == 0) {
            Reset();
            result.Kind = TLogLineKind::leEmptyLog;
            return result;
        }
        TPrefix prefix { s.Floor, s.Decision };
        TDecision decision;
        qint64 lastLineStart = 0;
        if (!Walk(source, incremental ? &prefix : nullptr, decision, lastLineStart))
            return readFailed();

        // The first header: found before stays found; its name may still have been growing.
        qint64 listener = -1;
        QString name;
        bool complete = false;
        if (incremental && s.ListenerPos >= 0) {
            listener = s.ListenerPos;
            name = s.Name;
            complete = s.NameComplete;
            if (!complete && !ReadName(source, listener, name, complete))
                return readFailed();
        } else {
            const qint64 from
                = incremental ? std::max<qint64>(0, s.ListenerSearchedTo - (kListener.size() - 1)) : 0;
            listener = FindListener(source, from);
            if (listener == -2 || (listener >= 0 && !ReadName(source, listener, name, complete)))
                return readFailed();
        }

        QByteArray newTail;
        const qint64 tailFrom = std::max<qint64>(0, size - kFingerprint);
        size_t fingerprint = 0;
        if (!source.Read(tailFrom, size - tailFrom, newTail) || !PartFingerprint(source, size, fingerprint))
            return readFailed();
        s.Valid = true;
        s.Device = device;
        s.Inode = inode;
        s.Base = base;
        s.Size = size;
        s.Fingerprint = fingerprint;
        // After a line end every line is complete; otherwise the last one may still grow.
        const bool ended = newTail.endsWith('\n') || newTail.endsWith('\r');
        s.Floor = ended ? size : lastLineStart;
        s.Decision = decision;
        s.ListenerSearchedTo = size;
        s.ListenerPos = listener;
        s.Name = name;
        s.NameComplete = complete;
        s.LastIncremental = incremental;
        s.LastBytesRead = source.BytesRead;
        if (source.SkippedLines > 0)
            s.Problem = QDir::toNativeSeparators(fileName)
                + QStringLiteral(": %1 line(s) longer than %2 MB skipped")
                      .arg(source.SkippedLines)
                      .arg(kMaxLine >> 20);

        result = decision.Reading;
        result.CharacterName = name;
        result.Time = LineTime(parser, result.RawLine);
        return result;
    } catch (...) {
        return fail(QStringLiteral("not read (out of memory)"));
    }
}
