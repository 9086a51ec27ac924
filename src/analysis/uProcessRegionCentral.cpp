/*
 * Reads the region central XML file into the galaxy's systems and writes such a file back. Load
 * checks the file and keeps its bytes in Lines. Parse then clears earlier nodes and problems, and
 * Walk flattens the XML into TElementNode records keyed by path. Interpret goes through those
 * records, carrying the current region and system from node to node, and fills each system's
 * Jumps1 and Jumps2. Every fault passes through Problem, which caps the list and forwards each
 * message to OnLog; the writer formats a TRegionCentralData as CRLF text and hands it to
 * WriteFileChecked.
 */
#include "analysis/uProcessRegionCentral.h"
#include "base/uFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>

namespace {

// Larger files are not read at all: the data file of the largest universe is a few tens of MB.
constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;
// A file full of faults reports this many and then one line for the rest.
constexpr int MaxProblems = 200;

// All comments share this one key, so in Nodes they are not filed under any element path.
const QString CommentKey = QStringLiteral("comment");

// The decimal integer of text, as the reading's conversions take it.
bool ToInt(QStringView text, qint32& value)
{
    // Base 10 only, so text such as "0x1F" or an empty string fails; on failure value is 0, as the
    // QString conversions return.
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

QString RegionCentralDataPath(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("data/regionCentral.xml"));
}

QString RegionCentralOutputPath(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("regionCentral.xml"));
}

void TRCProcessor::Problem(const QString& message)
{
    // Messages 1 to 200 are stored as given and the 201st call stores the closing notice instead;
    // from then on the list is longer than MaxProblems, so later calls neither store nor log.
    if (Problems.size() > MaxProblems)
        return;
    const QString text = Problems.size() == MaxProblems
        ? QStringLiteral("regionCentral: further problems not listed")
        : QStringLiteral("regionCentral: ") + message;
    Problems << text;
    if (OnLog)
        OnLog(text);
}

qint32 TRCProcessor::Load(const QString& fileName)
{
    // Cleared before any early return, so a missing or unreadable file leaves no problems from an
    // earlier reading and leaves Loaded false.
    Problems.clear();
    Loaded = false;
    const QFileInfo info(fileName);
    // A missing file is reported only through the 101 result, with no entry in Problems.
    if (!info.exists())
        return MissingFile;
    QFile file(fileName);
    // A non-empty text from FileReadProblem, checked against the 256 MB cap, takes precedence in
    // the message; only when it is empty does a failed open contribute file.errorString().
    const QString problem = FileReadProblem(fileName, MaxFileSize);
    if (!problem.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Problem(QStringLiteral("%1 cannot be read: %2").arg(fileName, problem.isEmpty() ? file.errorString() : problem));
        return UnreadableFile;
    }
    // Lines is replaced only on success, so Parse can later be rerun on the same text without
    // touching the file.
    Lines = file.readAll();
    Parse();
    Loaded = true;
    return 0;
}

void TRCProcessor::Parse()
{
    // Problems is cleared again so that a direct call reports only its own findings; Version is
    // reset so a file without a version element leaves it at 0.
    Problems.clear();
    Nodes.Clear();
    Version = 0;
    Walk();
    Interpret();
}

// Iterative, so a deep document cannot exhaust the stack; each open element keeps its path (shared
// by the nodes inside it) and whether it held text or elements.
void TRCProcessor::Walk()
{
    struct TLevel {
        QString Path;
        QString Name;
        bool HasContent = false;
    };
    // The bottom entry stands for outside the root: its empty path is the prefix of every real
    // path, and it is never popped.
    std::vector<TLevel> levels { TLevel {} };
    QXmlStreamReader reader(Lines);

    // Every node takes the innermost open element's path, and for text that element is the holder:
    // the text 5 in <regionCentral><region><regionID>5 gets Path "regionCentral\region\regionID\"
    // and Name "regionID".
    auto add = [&](TElementNode::TKind kind, const QString& value, const QString& name) {
        auto node = std::make_unique<TElementNode>();
        node->Kind = kind;
        node->Value = value;
        node->Name = name;
        node->Path = levels.back().Path;
        const QString key = kind == TElementNode::TKind::Comment ? CommentKey : node->Path;
        Nodes.Add(key, std::move(node));
        return Nodes.Object(Nodes.Count() - 1);
    };

    while (!reader.atEnd()) {
        // The count is checked before each token, so at most MaxNodes nodes are stored.
        if (Nodes.Count() >= MaxNodes) {
            Problem(QStringLiteral("more than %1 parts; reading stopped at line %2")
                        .arg(MaxNodes)
                        .arg(reader.lineNumber()));
            return;
        }
        switch (reader.readNext()) {
        case QXmlStreamReader::Comment:
            add(TElementNode::TKind::Comment, reader.text().toString().trimmed(), reader.name().toString());
            break;
        case QXmlStreamReader::StartElement: {
            // A child element counts as content, so its parent gets no empty-text node at its end
            // tag.
            levels.back().HasContent = true;
            const QString name = reader.name().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!attributes.isEmpty()) {
                // The attributes node is added before the element is pushed, so its Path is the
                // parent's while its Name is the element's own.
                TElementNode* node = add(TElementNode::TKind::Attributes, QString(), name);
                for (const QXmlStreamAttribute& a : attributes)
                    node->Attributes << a.qualifiedName().toString() + QLatin1Char('=')
                            + a.value().toString();
            }
            // levels includes the bottom entry, so at most MaxDepth elements are open at once; the
            // 65th nested start tag stops the walk after its attributes are already stored.
            if (int(levels.size()) > MaxDepth) {
                Problem(QStringLiteral("elements nested deeper than %1 at line %2; reading stopped")
                            .arg(MaxDepth)
                            .arg(reader.lineNumber()));
                return;
            }
            QString path = levels.back().Path + name + QLatin1Char('\\');
            if (path.size() > MaxPathLength) {
                Problem(QStringLiteral("element path longer than %1 characters at line %2; reading stopped")
                            .arg(MaxPathLength)
                            .arg(reader.lineNumber()));
                return;
            }
            levels.push_back({ std::move(path), name, false });
            break;
        }
        // An empty element such as <jumps1/> thus yields a Text node with empty Value, which
        // Interpret reads as an empty table.
        case QXmlStreamReader::EndElement:
            // An element without content holds the empty text.
            if (!levels.back().HasContent)
                add(TElementNode::TKind::Text, QString(), levels.back().Name);
            // The guard keeps the bottom entry even if an end tag arrives with no matching open
            // level.
            if (levels.size() > 1)
                levels.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace normalisation: blank text between elements is no part.
            if (!reader.isWhitespace()) {
                levels.back().HasContent = true;
                add(TElementNode::TKind::Text, reader.text().toString().trimmed(), levels.back().Name);
            }
            break;
        default:
            break;
        }
    }
    // Nodes found before the error are kept and are still interpreted.
    if (reader.hasError())
        Problem(QStringLiteral("XML error at line %1, column %2: %3; reading stopped there")
                    .arg(reader.lineNumber())
                    .arg(reader.columnNumber())
                    .arg(reader.errorString()));
}

void TRCProcessor::Interpret()
{
    // Without a galaxy nothing is applied, though the nodes stay in Nodes.
    if (!Galaxy) {
        Problem(QStringLiteral("no galaxy to apply the tables to"));
        return;
    }
    // A distance cannot exceed the number of systems, so neither can a table's length; the floor
    // leaves room for the generator's classic 100 counters in small test universes.
    const qsizetype maxTable = std::max<qsizetype>(Galaxy->Systems.Count(), 100);
    static const QString rootPath = QStringLiteral("regionCentral\\");
    static const QString systemPart = QStringLiteral("system");

    TRegion* region = nullptr;
    TSystem* system = nullptr;
    qint32 systemID = 0;

    // The table is cleared first, so an empty element empties it. tokenize keeps empty items, so
    // "4,,7" becomes 4, -1, 7 with one bad item. Items past maxTable are dropped, and the counts
    // in the messages cover only the stored part.
    auto readTable = [&](const TElementNode& node, TRegionJumpArray& table) {
        table.clear();
        if (node.Value.isEmpty())
            return;
        int bad = 0;
        bool cut = false;
        for (QStringView item : QStringView(node.Value).tokenize(QLatin1Char(','))) {
            if (qsizetype(table.size()) >= maxTable) {
                cut = true;
                break;
            }
            qint32 value = 0;
            if (!ToInt(item, value)) {
                value = -1;
                ++bad;
            }
            table.push_back(value);
        }
        if (bad > 0)
            Problem(QStringLiteral("system %1: %2 of %3 items of %4 are not numbers; stored as -1")
                        .arg(systemID)
                        .arg(bad)
                        .arg(table.size())
                        .arg(node.Name));
        if (cut)
            Problem(QStringLiteral("system %1: %2 longer than %3 entries; the rest is left out")
                        .arg(systemID)
                        .arg(node.Name)
                        .arg(maxTable));
    };

    // Region and system carry over from node to node. A regionID must therefore come before its
    // systems, and a systemID before that system's jumps tables, in the order Nodes yields them.
    for (const auto& e : Nodes) {
        const TElementNode& node = *e.Object;
        if (node.Kind != TElementNode::TKind::Text)
            continue;
        // A version element anywhere, inside the root or not, sets Version; text that is not a
        // number gives -1.
        if (node.Name == QLatin1String("version")) {
            if (!ToInt(node.Value, Version))
                Version = -1;
        }
        if (!node.Path.contains(rootPath))
            continue;
        if (node.Name == QLatin1String("regionID")) {
            qint32 id = 0;
            // An unreadable region ID ends the whole interpretation; tables already applied stay
            // as they are.
            if (!ToInt(node.Value, id)) {
                Problem(QStringLiteral("region ID '%1' is not a number; reading stopped")
                            .arg(node.Value.left(40)));
                return;
            }
            region = Galaxy->RegionByID(id);
            // A region not in the galaxy leaves region null, which skips every system node until
            // the next regionID.
            if (!region)
                Problem(QStringLiteral("region %1 not found; its systems are left out").arg(id));
            continue;
        }
        // The system part matches both the system element and its children's paths, e.g.
        // "regionCentral\region\system\jumps1\".
        if (!region || !node.Path.contains(systemPart))
            continue;
        if (node.Name == QLatin1String("systemID")) {
            if (!ToInt(node.Value, systemID)) {
                Problem(QStringLiteral("system ID '%1' is not a number; reading stopped")
                            .arg(node.Value.left(40)));
                return;
            }
            // SystemByID may throw; the exception's text and the ID become the last problem, and
            // interpretation stops.
            try {
                system = Galaxy->SystemByID(systemID);
            } catch (const std::exception& error) {
                Problem(QStringLiteral("%1 (%2); reading stopped")
                            .arg(QString::fromUtf8(error.what()))
                            .arg(systemID));
                return;
            }
            // A system that is not found leaves system null, so its jumps tables are skipped until
            // the next systemID.
            if (!system)
                Problem(QStringLiteral("system %1 not found; its tables are left out").arg(systemID));
        } else if (node.Name == QLatin1String("jumps1")) {
            if (system)
                readTable(node, system->Jumps1);
        } else if (node.Name == QLatin1String("jumps2")) {
            if (system)
                readTable(node, system->Jumps2);
        }
    }
}

// Reserves about three bytes per entry as a size guess; an empty table gives empty text, and 3,
// -1, 12 gives "3,-1,12".
QByteArray JumpTableText(const TRegionJumpArray& table)
{
    QByteArray text;
    text.reserve(qsizetype(table.size()) * 3);
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (k > 0)
            text += ',';
        text += QByteArray::number(table[k]);
    }
    return text;
}

// Regions and systems are written in the vector order given, each element on its own CRLF-ended
// line.
QByteArray RegionCentralDocument(const TRegionCentralData& data, const QString& generator)
{
    QByteArray out;
    auto line = [&out](const QByteArray& text) {
        out += text;
        out += "\r\n";
    };
    line("  <regionCentral>");
    for (const TRegionTables& region : data.Regions) {
        line("  <region>");
        line("  <regionID>" + QByteArray::number(region.RegionID) + "</regionID>");
        for (const TSystemTables& system : region.Systems) {
            line("  <system>");
            line("    <systemID>" + QByteArray::number(system.SystemID) + "</systemID>");
            line("    <jumps1>" + JumpTableText(system.Jumps1) + "</jumps1>");
            line("    <jumps2>" + JumpTableText(system.Jumps2) + "</jumps2>");
            line("  </system>");
        }
        line("  </region>");
    }
    line("</regionCentral>");
    // A comment may not hold "--".
    QByteArray name = generator.toLatin1();
    while (name.contains("--"))
        name.replace("--", "- -");
    line("<!-- generated by " + name + " -->");
    return out;
}

bool WriteRegionCentral(
    const QString& path, const TRegionCentralData& data, const QString& generator, QString* error)
{
    // A null error is pointed at a local, so the code below can always assign through it.
    QString ignored;
    if (!error)
        error = &ignored;
    const QFileInfo info(path);
    // The target folder is created first; mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    return WriteFileChecked(path, RegionCentralDocument(data, generator), error);
}
