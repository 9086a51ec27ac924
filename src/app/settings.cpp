/*
 * Holds the option table behind the main window's checkable actions, tracks their checked states
 * under the exclusive-group rule, reads and writes them with the other settings through TIniFile,
 * and copies them into the galaxy. LoadSettings walks the stored options in ReadOrder and
 * SaveSettings in WriteOrder, with the late keys written after the application and OpenGL values.
 * ApplyDisplayOptions sets every galaxy field from the whole state at once, while ExecuteOption
 * changes only the fields of the one triggered action and tells the caller whether to redraw or
 * recalculate routes.
 */
#include "app/settings.h"

#include "model/uGalaxy.h"
#include "qormap_version.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Options

const std::array<TOptionSpec, OptionCount>& OptionTable()
{
    using O = TOption;
    // clang-format off
    static const std::array<TOptionSpec, OptionCount> table { {
        { O::DrawJumps, "acDrawJumps", QT_TRANSLATE_NOOP("TMainForm", "显示跳跃"), QT_TRANSLATE_NOOP("TMainForm", "在星图上显示所有跳跃"), 0, true, "DrawJumps", false, 0, 0 },
        { O::DrawConstBox, "acDrawConstBox", QT_TRANSLATE_NOOP("TMainForm", "显示星座范围"), QT_TRANSLATE_NOOP("TMainForm", "以方框表示星座范围"), 0, false, "DrawConstBox", false, 3, 3 },
        { O::ShowNames, "acShowNames", QT_TRANSLATE_NOOP("TMainForm", "始终显示名称"), QT_TRANSLATE_NOOP("TMainForm", "始终显示星系名称"), 1, false, "ShowNames", false, 11, 11 },
        { O::SmartNames, "acSmartNames", QT_TRANSLATE_NOOP("TMainForm", "智能显示名称"), QT_TRANSLATE_NOOP("TMainForm", "智能显示星系名称"), 1, true, "SmartNames", true, 12, 12 },
        { O::NoNames, "acNoNames", QT_TRANSLATE_NOOP("TMainForm", "隐藏名称"), QT_TRANSLATE_NOOP("TMainForm", "不显示星系名称"), 1, false, nullptr, false, -1, -1 },
        { O::SysClrRegion, "acSysClrRegion", QT_TRANSLATE_NOOP("TMainForm", "星域颜色标识星系"), QT_TRANSLATE_NOOP("TMainForm", "使用星域的颜色来标识星系"), 2, true, "SysClrRegion", true, 7, 7 },
        { O::SysClrSec, "acSysClrSec", QT_TRANSLATE_NOOP("TMainForm", "安全等级标识星系颜色"), QT_TRANSLATE_NOOP("TMainForm", "使用安全等级颜色来标识星系"), 2, false, nullptr, false, -1, -1 },
        { O::JmpClrType, "acJmpClrType", QT_TRANSLATE_NOOP("TMainForm", "跳跃类型颜色来标识跳跃"), QT_TRANSLATE_NOOP("TMainForm", "使用跳跃类型的颜色来标识跳跃"), 3, true, "JmpClrType", true, 14, 14 },
        { O::JmpClrSec, "acJmpClrSec", QT_TRANSLATE_NOOP("TMainForm", "安全等级颜色来标识跳跃"), QT_TRANSLATE_NOOP("TMainForm", "使用安全等级颜色来标识跳跃"), 3, false, nullptr, false, -1, -1 },
        { O::RouteZoom, "acRouteZoom", QT_TRANSLATE_NOOP("TMainForm", "显示全部航线"), QT_TRANSLATE_NOOP("TMainForm", "自动缩放到全部航线"), 0, true, "RouteZoom", true, 5, 5 },
        { O::RouteNames, "acRouteNames", QT_TRANSLATE_NOOP("TMainForm", "显示航标"), QT_TRANSLATE_NOOP("TMainForm", "始终显示全部航标"), 0, true, "RouteNames", true, 6, 6 },
        { O::CursorPan, "acCursorPan", QT_TRANSLATE_NOOP("TMainForm", "平移星图"), QT_TRANSLATE_NOOP("TMainForm", "使用平移鼠标"), 4, true, "CursorPan", true, 13, 13 },
        { O::CursorZoom, "acCursorZoom", QT_TRANSLATE_NOOP("TMainForm", "选择缩放"), QT_TRANSLATE_NOOP("TMainForm", "使用选择缩放矩形鼠标"), 4, false, nullptr, false, -1, -1 },
        { O::PreferEqual, "acPreferEqual", QT_TRANSLATE_NOOP("TMainForm", "最短航线"), QT_TRANSLATE_NOOP("TMainForm", "最短航线"), 6, true, "PreferEqual", true, 8, 8 },
        { O::PreferHigh, "acPreferHigh", QT_TRANSLATE_NOOP("TMainForm", "高安全等级航线"), QT_TRANSLATE_NOOP("TMainForm", "高安全等级航线"), 6, false, "PreferHigh", false, 9, 9 },
        { O::PreferLow, "acPreferLow", QT_TRANSLATE_NOOP("TMainForm", "低安全等级航线"), QT_TRANSLATE_NOOP("TMainForm", "低安全等级航线"), 6, false, "PreferLow", false, 10, 10 },
        { O::HotTrack, "acHotTrack", QT_TRANSLATE_NOOP("TMainForm", "星系选择标识"), QT_TRANSLATE_NOOP("TMainForm", "圆形标识被选择的星系"), 0, true, "HotTrack", true, 1, 1 },
        { O::ShowCharacters, "acShowCharacters", QT_TRANSLATE_NOOP("TMainForm", "显示人物位置"), QT_TRANSLATE_NOOP("TMainForm", "显示人物位置"), 0, true, "ShowCharacters", true, 2, 2 },
        { O::MyStation, "acMyStation", QT_TRANSLATE_NOOP("TMainForm", "我的空间站"), QT_TRANSLATE_NOOP("TMainForm", "显示我的空间站信息"), 0, false, "MyStation", false, 4, 4 },
        { O::RegionHot, "acRegionHot", QT_TRANSLATE_NOOP("TMainForm", "星域选择标识"), QT_TRANSLATE_NOOP("TMainForm", ""), 0, true, "RegionHotTrack", true, 15, LateWrite },
        { O::ExactOptimise, "acExactOptimise", QT_TRANSLATE_NOOP("TMainForm", "精确优化"), QT_TRANSLATE_NOOP("TMainForm", "优化航线时求证最优顺序"), 0, false, "ExactOptimise", false, 16, LateWrite + 1 },
    } };
    // clang-format on
    return table;
}

const TOptionSpec& OptionSpec(TOption option)
{
    // Indexed by the enum value, so the table rows must stay in TOption order;
    // OptionSpec(TOption::HotTrack) reads row 16.
    return OptionTable()[std::size_t(option)];
}

int OptionGroup(TOption option)
{
    // Groups in the table: 1 names, 2 system colours, 3 jump colours, 4 cursor, 6 route
    // preference.
    return OptionSpec(option).Group;
}

TOptionStates TOptionStates::Initial()
{
    // Copies each row's Initial flag directly, without SetChecked; the table gives each group
    // exactly one row that starts checked.
    TOptionStates s;
    for (const TOptionSpec& spec : OptionTable())
        s.m_checked[std::size_t(spec.Option)] = spec.Initial;
    return s;
}

void TOptionStates::SetChecked(TOption option, bool checked)
{
    const int group = OptionGroup(option);
    // Checking a grouped option first clears the whole group, itself included, then the last line
    // sets it; checking PreferHigh (group 6) clears PreferEqual, PreferHigh and PreferLow, then
    // checks PreferHigh. Unchecking, or any group-0 option, touches only its own entry.
    if (checked && group != 0) {
        for (std::size_t i = 0; i < OptionCount; ++i)
            if (OptionGroup(TOption(i)) == group)
                m_checked[i] = false;
    }
    m_checked[std::size_t(option)] = checked;
}

// ---------------------------------------------------------------------------------------------
// vudoza.cfg

namespace {

// The section holding every option key.
const QString Buttons = QStringLiteral("buttons");

// The stored options in the given order (ReadOrder or WriteOrder).
std::vector<const TOptionSpec*> StoredOptions(int TOptionSpec::*order)
{
    // Only rows with an IniKey are kept; the pointers refer into the static table, so they stay
    // valid after the call.
    std::vector<const TOptionSpec*> stored;
    for (const TOptionSpec& spec : OptionTable())
        if (spec.IniKey)
            stored.push_back(&spec);
    // The member pointer chooses the order; the ReadOrder and WriteOrder values in the table are
    // all distinct, so the sort gives one order.
    std::sort(stored.begin(), stored.end(),
        [order](const TOptionSpec* a, const TOptionSpec* b) { return a->*order < b->*order; });
    return stored;
}

} // namespace

QStringList LoadSettings(const TIniFile& ini, TSettings& settings)
{
    QStringList corrected;
    // A present value that does not read as a number is noted; the reader gives the default.
    const auto checkNumber = [&](const QString& section, const QString& key) {
        // A missing key is not noted; only present text that does not parse as an integer is.
        const std::optional<QString> text = ini.Value(section, key);
        if (text && !TIniFile::ParseInteger(*text))
            corrected << key;
    };
    const QString fileScan = QStringLiteral("fileScan");
    const QString limitDays = QStringLiteral("limitDays");
    checkNumber(fileScan, limitDays);
    settings.DayLimit = ini.ReadInteger(fileScan, limitDays, TSettings().DayLimit);
    // A readable but out-of-range value is corrected here: limitDays=-5 reads as -5, lies below
    // MinDayLimit, so DayLimit becomes 30 and limitDays is noted.
    if (settings.DayLimit < MinDayLimit || settings.DayLimit > MaxDayLimit) {
        settings.DayLimit = TSettings().DayLimit;
        corrected << limitDays;
    }
    TOptionStates& o = settings.Options;
    // Read in ReadOrder, so ShowNames (11) comes before SmartNames (12) and PreferEqual (8) before
    // PreferHigh (9) and PreferLow (10); that order decides which true key of a group survives.
    for (const TOptionSpec* b : StoredOptions(&TOptionSpec::ReadOrder)) {
        checkNumber(Buttons, QLatin1String(b->IniKey));
        const bool value = ini.ReadBool(Buttons, QLatin1String(b->IniKey), b->IniDefault);
        // Each key goes through SetChecked, so a true value clears its group and a false one
        // leaves it alone; NoNames has no key, so when ShowNames and SmartNames both read false it
        // keeps whatever state settings.Options held.
        o.SetChecked(b->Option, value);
        // The colour modes are pairs: the other action of the pair takes the opposite.
        if (b->Option == TOption::SysClrRegion)
            o.SetChecked(TOption::SysClrSec, !value);
        else if (b->Option == TOption::JmpClrType)
            o.SetChecked(TOption::JmpClrSec, !value);
    }
    // Not checked as a number and never written back by SaveSettings.
    settings.DebugMenu = ini.ReadBool(QStringLiteral("debug"), QStringLiteral("debug"), false);
    settings.CheckUpdateAtStart
        = ini.ReadBool(QStringLiteral("application"), QStringLiteral("CheckForUpdateStartup"), true);
    // Checked after the read; the order does not matter, as checkNumber only reads the file.
    checkNumber(QStringLiteral("application"), QStringLiteral("CheckForUpdateStartup"));
    settings.AntiAliasing
        = ini.ReadString(QStringLiteral("OpenGL"), QStringLiteral("AntiAliasing"), TSettings().AntiAliasing);
    const QStringList levels = { QStringLiteral("none"), QStringLiteral("2x"), QStringLiteral("2xHQ"),
        QStringLiteral("4x"), QStringLiteral("4xHQ"), QStringLiteral("default") };
    // Compared without case, so "4XHQ" is accepted and kept as written; an unknown name such as
    // "8x" becomes "2x" and AntiAliasing is noted.
    if (!levels.contains(settings.AntiAliasing, Qt::CaseInsensitive)) {
        settings.AntiAliasing = TSettings().AntiAliasing;
        corrected << QStringLiteral("AntiAliasing");
    }
    // Keeps each corrected key once for the caller to write back.
    corrected.removeDuplicates();
    return corrected;
}

void SaveSettings(TIniFile& ini, const TSettings& settings)
{
    const TOptionStates& o = settings.Options;
    // Sorted by WriteOrder; RegionHotTrack (100) and ExactOptimise (101) are the only keys at or
    // past LateWrite.
    const std::vector<const TOptionSpec*> buttons = StoredOptions(&TOptionSpec::WriteOrder);
    // late=false writes the keys below LateWrite, late=true the ones at or past it, each in
    // WriteOrder.
    auto writeButtons = [&](bool late) {
        for (const TOptionSpec* b : buttons)
            if ((b->WriteOrder >= LateWrite) == late)
                ini.WriteBool(Buttons, QLatin1String(b->IniKey), o.Checked(b->Option));
    };
    // The write order is limitDays, the early button keys, the update-check flag, anti-aliasing,
    // then the late button keys.
    ini.WriteInteger(QStringLiteral("fileScan"), QStringLiteral("limitDays"), settings.DayLimit);
    writeButtons(false);
    ini.WriteBool(
        QStringLiteral("application"), QStringLiteral("CheckForUpdateStartup"), settings.CheckUpdateAtStart);
    ini.WriteString(QStringLiteral("OpenGL"), QStringLiteral("AntiAliasing"), settings.AntiAliasing);
    writeButtons(true);
}

// ---------------------------------------------------------------------------------------------
// Display options

void ApplyDisplayOptions(const TOptionStates& o, TGalaxy& galaxy)
{
    galaxy.Display.DrawJumps = o.Checked(TOption::DrawJumps);
    galaxy.Display.HotTrack = o.Checked(TOption::HotTrack);
    galaxy.Display.ShowCharacters = o.Checked(TOption::ShowCharacters);
    galaxy.Display.DrawConstBoxes = o.Checked(TOption::DrawConstBox);
    galaxy.Display.ShowMyStations = o.Checked(TOption::MyStation);
    galaxy.Display.RouteZoom = o.Checked(TOption::RouteZoom);
    galaxy.Display.RouteNames = o.Checked(TOption::RouteNames);
    galaxy.Display.RegionHotTrack = o.Checked(TOption::RegionHot);
    // Only the two modes 0 and 2 come from the states: SysClrRegion checked gives 0, anything else
    // 2.
    galaxy.Display.SystemColourMode = o.Checked(TOption::SysClrRegion) ? 0 : 2;
    // PreferEqual wins when several are checked; none checked falls back to 2, the same as
    // PreferEqual.
    if (o.Checked(TOption::PreferEqual))
        galaxy.SecurityPreference = 2;
    else if (o.Checked(TOption::PreferHigh))
        galaxy.SecurityPreference = 0;
    else if (o.Checked(TOption::PreferLow))
        galaxy.SecurityPreference = 1;
    else
        galaxy.SecurityPreference = 2;
    // With ShowNames checked only AlwaysNames is set and the galaxy's SmartNames keeps its value;
    // NoNames is never read, since SmartNames unchecked already gives both flags false.
    if (o.Checked(TOption::ShowNames)) {
        galaxy.Display.AlwaysNames = true;
    } else {
        galaxy.Display.AlwaysNames = false;
        galaxy.Display.SmartNames = o.Checked(TOption::SmartNames);
    }
    // Only CursorPan is read; zoom-rectangle mode is its inverse, whatever CursorZoom holds.
    galaxy.ViewState.ZoomRectMode = !o.Checked(TOption::CursorPan);
    // JmpClrType checked gives mode 1, otherwise 2.
    galaxy.Display.JumpColourMode = o.Checked(TOption::JmpClrType) ? 1 : 2;
}

// Grouped options ignore checked and set a fixed value, since triggering one always checks it;
// only the ungrouped toggles copy checked. Drawing changes ask for a redraw, route preferences for
// a recalculation, and RouteZoom, the cursor modes, HotTrack and RegionHot for nothing.
TOptionFollowUp ExecuteOption(TOption option, bool checked, TGalaxy& galaxy)
{
    using F = TOptionFollowUp;
    switch (option) {
    case TOption::DrawJumps:
        galaxy.Display.DrawJumps = checked;
        return F::Redraw;
    case TOption::DrawConstBox:
        galaxy.Display.DrawConstBoxes = checked;
        return F::Redraw;
    case TOption::ShowNames:
        // Only AlwaysNames changes; SmartNames keeps its value.
        galaxy.Display.AlwaysNames = checked;
        return F::Redraw;
    case TOption::SmartNames:
        galaxy.Display.AlwaysNames = false;
        galaxy.Display.SmartNames = true;
        return F::Redraw;
    case TOption::NoNames:
        galaxy.Display.AlwaysNames = false;
        galaxy.Display.SmartNames = false;
        return F::Redraw;
    case TOption::SysClrRegion:
        galaxy.Display.SystemColourMode = 0;
        return F::Redraw;
    case TOption::SysClrSec:
        galaxy.Display.SystemColourMode = 2;
        return F::Redraw;
    case TOption::JmpClrType:
        galaxy.Display.JumpColourMode = 1;
        return F::Redraw;
    case TOption::JmpClrSec:
        galaxy.Display.JumpColourMode = 2;
        return F::Redraw;
    case TOption::RouteZoom:
        galaxy.Display.RouteZoom = checked;
        return F::None;
    case TOption::RouteNames:
        galaxy.Display.RouteNames = checked;
        return F::Redraw;
    case TOption::CursorPan:
        galaxy.ViewState.ZoomRectMode = false;
        return F::None;
    case TOption::CursorZoom:
        galaxy.ViewState.ZoomRectMode = true;
        return F::None;
    case TOption::PreferEqual:
        galaxy.SecurityPreference = 2;
        return F::Recalculate;
    case TOption::PreferHigh:
        galaxy.SecurityPreference = 0;
        return F::Recalculate;
    case TOption::PreferLow:
        galaxy.SecurityPreference = 1;
        return F::Recalculate;
    case TOption::HotTrack:
        galaxy.Display.HotTrack = checked;
        return F::None;
    case TOption::ShowCharacters:
        galaxy.Display.ShowCharacters = checked;
        return F::Redraw;
    case TOption::MyStation:
        galaxy.Display.ShowMyStations = checked;
        return F::Redraw;
    case TOption::RegionHot:
        galaxy.Display.RegionHotTrack = checked;
        return F::None;
    case TOption::ExactOptimise:
        return F::None; // the session keeps it (TSession::SetExactOptimise)
    }
    // Reached only by a value outside the enum, which gets no follow-up.
    return F::None;
}

// ---------------------------------------------------------------------------------------------

TCFG& CFG()
{
    // A function-local static, made on the first call and shared by every caller for the rest of
    // the process.
    static TCFG cfg;
    return cfg;
}

QString GetVersionInfo(const QString& key)
{
    // Both keys give the same version; every other key gives an empty string.
    if (key == QLatin1String("FileVersion") || key == QLatin1String("ProductVersion"))
        return QStringLiteral(QORMAP_VERSION);
    return {};
}

QString MainCaption(const QString& fileVersion)
{
    return QStringLiteral("QOR MAP v%1").arg(fileVersion);
}
