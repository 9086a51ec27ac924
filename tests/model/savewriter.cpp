// A writer for the crash test: saves routes of three systems into the custom.db given until it
// is killed, printing each route's ID once its save has returned, so every printed ID is a save
// the user was told had succeeded.
#include "base/uDatabase.h"
#include "model/uUserData.h"
#include "testsupport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 1;
    testsupport::TTestGalaxy world;
    TRoute route;
    for (qint32 i = 0; i < 3; ++i)
        route.Add(
            world.Add(FirstSystemID + i, QStringLiteral("S%1").arg(i), i, i, 0.5), quint8(i == 0 ? 0 : 2));
    QString error;
    const auto custom = TDbConnection::Open(QString::fromLocal8Bit(argv[1]), TOpenMode::ExistingOnly, &error);
    if (!custom) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (qint32 n = 1;; ++n) {
        route.Name = QStringLiteral("route %1").arg(n);
        std::printf("%d\n", userdata::SaveRoute(custom->Db(), route));
        std::fflush(stdout);
    }
}
