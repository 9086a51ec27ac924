#pragma once
// A command of qormap-cli as one declaration: its name, operands and options. The parser, the
// command's --help, the command list and the synopsis all come from it.

#include "online/uOnline.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

namespace cli {

constexpr int ExitOk = 0;
constexpr int ExitError = 1; // bad usage, unknown names, unreadable files
constexpr int ExitUnreachable = 2; // no route (route), no order reaching every system (optimise)
constexpr int ExitInterrupted = 130; // stopped by an interrupt; what was found so far is printed

// How check-update asks for the latest version. Passed in, so that a program that never checks
// does not load the network library.
using TVersionCheck = TUpdateResult (*)(const TOnlineSettings& settings, const QString& ownVersion);

struct TCliContext {
    QString Home; // the folder holding map.db and custom.db: --home before or after the command
    QTextStream& Out;
    QTextStream& Err;
    bool LeaveToExit = false; // the process ends after the command: its data is left for the system to free
    bool Progress = false; // Err is a terminal: long commands report their progress there
    // check-update's question to the network; none: the command says it is not available here.
    TVersionCheck CheckVersion = nullptr;
};

enum class TOptionKind {
    Flag, // --json
    Value, // --via SYSTEM or --via=SYSTEM; the value may look like an option
    List, // --group NAME...: the names up to the next option
    OptionalValue, // --note [TEXT]: the next argument unless it is an option
};

struct TOption {
    QString Name {}; // without the dashes
    TOptionKind Kind = TOptionKind::Flag;
    QString Value {}; // what it takes as the help names it: "SYSTEM"
    QString Choices {}; // the synopsis's form of a value of a few words: "shortest|high|low"
    bool Repeats = false; // each of several counts: "[--via SYSTEM]..."
    QString Help {}; // after the option in the command's help; a line break continues it
    QString Missing {}; // the error for a missing value; empty: "--NAME needs a value"
};

// What the options of a command line gave: the operands in order, each option's values in
// order, the flags, and the options in the order first given.
struct TArgs {
    QStringList Positional;
    QHash<QString, QStringList> Values;
    QSet<QString> Flags;
    QStringList Given;
    // The last value of an option; empty when not given.
    QString Last(const QString& option) const;
};

struct TCommand {
    QString Name {};
    QString Operands {}; // as the synopsis names them: "FROM TO"; empty when none
    std::vector<TOption> Options {};
    // The synopsis, one line per form, when it is not the operands followed by every option in
    // brackets. A lower-case word names an option: bare it is required, in brackets optional.
    QStringList Forms {};
    QString Summary {}; // one line for the command list
    QString Intro {}; // the command's help before its options
    QString Notes {}; // after its options
    int (*Run)(const TCliContext& context, const QStringList& args) = nullptr;

    // The synopsis lines after the name.
    QStringList Synopsis() const;
    // The command's --help text.
    QString Help() const;
};

// Every command, in the order the help lists them.
const std::vector<TCommand>& Commands();
const TCommand* CommandNamed(const QString& name);

// Splits a command's arguments by its declared options; "--" ends the options. Operands are
// refused when the command takes none. False with error set on bad usage.
bool SplitArgs(const TCommand& command, const QStringList& args, TArgs& parsed, QString* error);

// Runs a command line (without the program name); defaultHome serves when --home is not given.
// leaveToExit: see TCliContext.
int RunCli(const QStringList& args, const QString& defaultHome, QTextStream& out, QTextStream& err,
    bool leaveToExit = false, bool progress = false, TVersionCheck checkVersion = nullptr);

// The commands, one file each.
const TCommand& RouteCommand();
const TCommand& OptimiseCommand();
const TCommand& ParseLogCommand();
const TCommand& LocateCommand();
const TCommand& CheckUpdateCommand();
const TCommand& FindCommand();
const TCommand& CentralCommand();
const TCommand& ClosestCommand();
const TCommand& AgentsCommand();
const TCommand& StationsCommand();

} // namespace cli
