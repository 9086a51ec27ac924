// qormap-cli: the universe's routes and data from the command line; the commands live in the core.
// Built twice: qormap-cli hands check-update to qormap-cli-net, the same commands with the network
// library linked, so that no other command spends its start loading that library.
#include "app/startup.h"
#include "cli/clicommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

#ifdef QORMAP_CLI_NETWORK
constexpr cli::TVersionCheck CheckVersion = &RunVersionCheck;
#else
char** Arguments = nullptr;

// Runs the whole command line again in the network tool beside this one; returns only when that
// tool cannot be started.
TUpdateResult RunInNetworkTool(const TOnlineSettings&, const QString&)
{
    const QByteArray tool
        = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/qormap-cli-net"));
    std::vector<char*> args { const_cast<char*>(tool.constData()) };
    for (char** arg = Arguments + 1; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(tool.constData(), args.data());
    TUpdateResult result;
    result.Outcome = TUpdateOutcome::Unreachable;
    result.Error = QStringLiteral("cannot start %1: %2")
                       .arg(QFile::decodeName(tool), QString::fromLocal8Bit(std::strerror(errno)));
    return result;
}
constexpr cli::TVersionCheck CheckVersion = &RunInNetworkTool;
#endif

} // namespace

int main(int argc, char** argv)
{
#ifndef QORMAP_CLI_NETWORK
    Arguments = argv;
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qormap-cli"));
    int status = 0;
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        const bool progress = ::isatty(::fileno(stderr)) == 1;
        // The application's own rule, without making the folder: an installed tool reads the
        // universe the installed application uses.
        const QString defaultHome = ChooseHome({}, QCoreApplication::applicationDirPath(),
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath(QStringLiteral("qormap")))
                                        .Folder;
        status = cli::RunCli(app.arguments().mid(1), defaultHome, out, err, true,
            progress, CheckVersion);
    }
    // Nothing is left to write or close: skip the teardown of the libraries.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
