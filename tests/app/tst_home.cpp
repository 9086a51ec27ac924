// Which folder the application keeps its files in, and what the log says about it.
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestHome : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void dataFolderCreatedOnce();
    void uncreatableDataFolder();
};

// Three rows, one for each reason ChooseHome can return, in order of precedence: a --home option
// wins even when map.db sits beside the program, map.db beside the program wins over the per-user
// data folder, and only without either does the data folder apply. The logged column is the phrase
// the first log line has to contain.
void TestHome::choice_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("exeHoldsMap");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("logged");
    QTest::newRow("--home wins over a portable folder")
        << true << true << int(THomeReason::Option) << "given by --home";
    QTest::newRow("portable folder") << false << true << int(THomeReason::Portable) << "holds map.db";
    QTest::newRow("installed program") << false << false << int(THomeReason::UserData) << "holds no map.db";
}

void TestHome::choice()
{
    QFETCH(bool, option);
    QFETCH(bool, exeHoldsMap);
    QFETCH(int, reason);
    QFETCH(QString, logged);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    // The option folder has to exist, but data/qormap is left uncreated, so PrepareHome has to
    // make it in the installed row.
    QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("given")));
    if (exeHoldsMap) {
        QFile map(dir.filePath(QStringLiteral("bin/map.db")));
        QVERIFY(map.open(QIODevice::WriteOnly));
    }
    const QString expected = dir.filePath(option ? QStringLiteral("given")
            : exeHoldsMap                        ? QStringLiteral("bin")
                                                 : QStringLiteral("data/qormap"));

    // The option is passed as given/../given, so comparing with expected checks that the chosen
    // folder comes back normalised to dir/given.
    THome home = ChooseHome(option ? dir.filePath(QStringLiteral("given/../given")) : QString(),
        dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("data/qormap")));
    QCOMPARE(int(home.Reason), reason);
    QCOMPARE(home.Folder, expected);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data")))); // choosing makes nothing

    QString error;
    QVERIFY(PrepareHome(home, &error));
    QVERIFY2(QFileInfo(expected).isDir(), qPrintable(expected));
    const QStringList lines = HomeLogLines(home);
    QVERIFY(!lines.isEmpty());
    // The log line carries the folder with the platform's separators, so the expected path is
    // converted the same way before searching.
    QVERIFY2(lines.first().contains(QDir::toNativeSeparators(expected)) && lines.first().contains(logged),
        qPrintable(lines.first()));
}

// The data folder is made on the first start only, and the log says so that one time.
void TestHome::dataFolderCreatedOnce()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString data = QDir(root.path()).filePath(QStringLiteral("share/qormap"));
    // Two starts on the same folder: the first finds no share/qormap and creates it, setting
    // Created and logging one line with "created"; the second finds it, leaves Created false and
    // logs no such line.
    for (bool first : { true, false }) {
        THome home = ChooseHome({}, root.path(), data);
        QString error;
        QVERIFY(PrepareHome(home, &error));
        QCOMPARE(home.Created, first);
        QCOMPARE(HomeLogLines(home).filter(QStringLiteral("created")).size(), first ? 1 : 0);
    }
}

void TestHome::uncreatableDataFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString blocker = QDir(root.path()).filePath(QStringLiteral("file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent of the requested data folder is a regular file, so no folder can be made under it
    // and PrepareHome has to fail with its "cannot create" text.
    THome home = ChooseHome({}, root.path(), blocker + QStringLiteral("/qormap"));
    QString error;
    QVERIFY(!PrepareHome(home, &error));
    QVERIFY2(error.contains(QStringLiteral("cannot create")), qPrintable(error));
    QVERIFY(!home.Created);
}

QTEST_GUILESS_MAIN(TestHome)
#include "tst_home.moc"
