#pragma once
// The settings file vudoza.cfg: an INI reader and writer that keeps the file's own lines,
// the option actions' checked states with their exclusive groups, the settings record,
// and the copy of the display options into the galaxy.
#include "base/uIniFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>

class TGalaxy;

inline const QString SettingsFileName = QStringLiteral("vudoza.cfg");
inline const QString LayoutFileName = QStringLiteral("layout.cfg");

// The checkable option actions whose state the settings file keeps.
enum class TOption : int {
    DrawJumps,
    DrawConstBox,
    ShowNames,
    SmartNames,
    NoNames,
    SysClrRegion,
    SysClrSec,
    JmpClrType,
    JmpClrSec,
    RouteZoom,
    RouteNames,
    CursorPan,
    CursorZoom,
    PreferEqual,
    PreferHigh,
    PreferLow,
    HotTrack,
    ShowCharacters,
    MyStation,
    RegionHot,
    ExactOptimise,
};
inline constexpr std::size_t OptionCount = std::size_t(TOption::ExactOptimise) + 1;

// One row of the option table: everything the main window's action, the settings file and the
// display options know of one checkable option.
struct TOptionSpec {
    TOption Option;
    const char* Action; // the action's object name
    const char* Caption; // UTF-8, translated in the context TMainForm
    const char* Hint; // UTF-8; the status bar text
    int Group; // exclusive group number; 0 for none
    bool Initial; // checked when the main window starts, before the settings are read
    const char* IniKey; // key in [buttons]; nullptr when the file does not keep it
    bool IniDefault; // the value of a missing key
    int ReadOrder; // place in the file's read order
    // Place in the write order; from LateWrite on the key goes after the [application] and
    // [OpenGL] values, as the file has always had it.
    int WriteOrder;
};
inline constexpr int LateWrite = 100;

// The table, in TOption order.
const std::array<TOptionSpec, OptionCount>& OptionTable();
const TOptionSpec& OptionSpec(TOption option);

// The exclusive group number of an option action; 0 when it has none.
int OptionGroup(TOption option);

// Checked states of the option actions with the rule of exclusive groups: checking one
// unchecks the others of its group; unchecking leaves the group possibly without any.
class TOptionStates {
public:
    // The states the main window starts with, before the settings are read.
    static TOptionStates Initial();

    bool Checked(TOption option) const { return m_checked[std::size_t(option)]; }
    void SetChecked(TOption option, bool checked);

    bool operator==(const TOptionStates&) const = default;

private:
    std::array<bool, OptionCount> m_checked {};
};

// Everything vudoza.cfg holds.
struct TSettings {
    TOptionStates Options = TOptionStates::Initial();
    qint32 DayLimit = 30;
    bool DebugMenu = false;
    bool CheckUpdateAtStart = true;
    QString AntiAliasing = QStringLiteral("2x");
};

// Day limits beyond these are taken for a slip and replaced by the default.
inline constexpr qint32 MinDayLimit = 0; // 0: no limit
inline constexpr qint32 MaxDayLimit = 36500;

// Sets every value from ini in the file's table order, missing keys giving their defaults;
// options are set one after another on top of settings.Options, so within a group the
// last key read as true wins. A value that cannot be read or is out of range (a negative day
// limit, an unknown anti-aliasing name) gives the default; the keys so corrected are returned,
// for the caller to write the file back.
QStringList LoadSettings(const TIniFile& ini, TSettings& settings);
// Writes every value except debug, in the settings file's write order.
void SaveSettings(TIniFile& ini, const TSettings& settings);

// Copies the options into the galaxy's display options and security preference.
void ApplyDisplayOptions(const TOptionStates& options, TGalaxy& galaxy);

// What the main window does after an option action has changed the galaxy.
enum class TOptionFollowUp { None, Redraw, Recalculate };
// The effect of executing an option action whose state is now checked.
TOptionFollowUp ExecuteOption(TOption option, bool checked, TGalaxy& galaxy);

// The process-wide configuration record.
struct TCFG {
    QString UpdateURL; // base address of the version check; set by the update check
    bool DialogFlag = false; // handed to the message dialog
};
TCFG& CFG();

// A string of the application's version information: "FileVersion" and "ProductVersion"
// give the four-part version; any other key gives an empty text.
QString GetVersionInfo(const QString& key);
// "QOR MAP v%s" with the given version.
QString MainCaption(const QString& fileVersion);
