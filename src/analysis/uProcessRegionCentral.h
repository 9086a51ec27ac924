#pragma once
// The region central data file: its reader (TRCProcessor, which turns the document into a flat
// list of TElementNode records and applies them to the systems' Jumps1 and Jumps2) and its writer.

#include "model/uGalaxy.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The start-up's message when the application folder holds no data file.
inline const QString RegionCentralNotFound = QStringLiteral("error: regionCentral data not found");
// The data file the start-up reads: data/regionCentral.xml below the application folder.
QString RegionCentralDataPath(const QString& appFolder);
// Where the generator writes: regionCentral.xml in the application folder.
QString RegionCentralOutputPath(const QString& appFolder);

// Where problems of a reading or a writing go; each call is one message.
using TAnalysisLog = std::function<void(const QString&)>;

// One part of the document.
class TElementNode {
public:
    enum class TKind : quint8 { Text, Comment, Attributes };

    TKind Kind = TKind::Text;
    QString Value; // text content, trimmed comment text, or empty
    QString Path; // enclosing element names from the root, each followed by a backslash
    QString Name; // element name; for text, the element holding it
    QStringList Attributes; // name=value per attribute, for Attributes nodes only
};

// Reads the data file into the galaxy's systems. Malformed input is read as far as the XML reader
// delivers it; what was applied before a fault stays, and every problem becomes a message.
class TRCProcessor {
public:
    // A deeper or wider document is no data file: reading stops there rather than running out of
    // memory (the file is four levels deep, a path a few dozen characters).
    static constexpr int MaxDepth = 64;
    static constexpr int MaxPathLength = 4096;
    static constexpr int MaxNodes = 4'000'000;
    static constexpr qint32 MissingFile = 101;
    static constexpr qint32 UnreadableFile = 102;

    explicit TRCProcessor(TGalaxy* galaxy = nullptr)
        : Galaxy(galaxy)
    {
    }
    TRCProcessor(const TRCProcessor&) = delete;
    TRCProcessor& operator=(const TRCProcessor&) = delete;

    QByteArray Lines; // the file's text, as read
    TKeyedList<TElementNode> Nodes; // key "comment" for comments, otherwise the node's Path
    bool Loaded = false;
    qint32 Version = 0;
    TGalaxy* Galaxy = nullptr;
    TAnalysisLog OnLog; // also told every problem, as it is found
    QStringList Problems; // the problems of the last Load or Parse

    // 101 (MissingFile) when the file does not exist, 102 (UnreadableFile) when it cannot be read,
    // else reads and parses it and returns 0. Loaded := the result is 0.
    qint32 Load(const QString& fileName);
    // Rebuilds Nodes from Lines, then applies them.
    void Parse();

private:
    void Walk();
    void Interpret();
    void Problem(const QString& message);
};

// Tables of one system as the generator computed them.
struct TSystemTables {
    qint32 SystemID = 0;
    TRegionJumpArray Jumps1;
    TRegionJumpArray Jumps2;
};

struct TRegionTables {
    qint32 RegionID = 0;
    std::vector<TSystemTables> Systems;
};

// The content of a data file: regions in the galaxy's order, systems in each region's order.
struct TRegionCentralData {
    std::vector<TRegionTables> Regions;
};

// The document as written: 8-bit text, CR LF line ends, no declaration, the closing root tag, then
// one comment naming the generator.
QByteArray RegionCentralDocument(const TRegionCentralData& data, const QString& generator);

// Writes the document to path in one piece (a failed write leaves an existing file as it was).
// False with a message in error when it cannot.
bool WriteRegionCentral(
    const QString& path, const TRegionCentralData& data, const QString& generator, QString* error = nullptr);

// A table as the file holds it: decimal numbers joined by "," without blanks.
QByteArray JumpTableText(const TRegionJumpArray& table);
