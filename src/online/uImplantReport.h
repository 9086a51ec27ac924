#pragma once
// Implant reports: the report addresses opened in the user's browser (the site takes over from
// there) and the implant offers as the implant window lists them.
#include <QString>

#include <vector>

class TCorporation;
class TGalaxy;
class TImplant;

// A typed text as a query value: every "&" becomes "+" (as the report script has always read
// it), then everything but unreserved characters is percent-encoded, so the text arrives intact.
QString ReportQueryValue(const QString& text);

// The report script's address followed by the report's query. check is the machine's
// SystemDriveSerial.
QString KnownImplantReport(const QString& reportUrl, qint32 corporationID, qint32 level, qint32 implantTypeID,
    const QString& check, const QString& bonus);
QString UnlistedImplantReport(const QString& reportUrl, qint32 corporationID, qint32 level,
    const QString& check, const QString& name, const QString& bonus);
QString DoubtedImplantReport(
    const QString& reportUrl, qint32 corporationID, qint32 implantTypeID, const QString& check);

// The implant offers as a tree: one node per corporation (model order, one per ID, none for a
// corporation named "unknown"), holding its offers; offers whose corporation has no node stay
// at the top level. Rows are every offer with both a type and a corporation, in model order.
struct TImplantTree {
    struct Node {
        TCorporation* Corporation = nullptr;
        std::vector<TImplant*> Implants;
    };
    std::vector<Node> Corporations;
    std::vector<TImplant*> TopLevel;
    std::vector<TImplant*> Rows;
};
TImplantTree BuildImplantTree(const TGalaxy& galaxy);
