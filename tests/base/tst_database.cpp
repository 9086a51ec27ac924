/*
 * Tests TDbConnection::Open in its two modes, and RowEstimate. A read-only open of a missing file
 * fails without creating it. A file made through CreateIfMissing can then be read but not written,
 * and the estimate gives 3 for a table and 0 for anything else.
 */
#include "base/uDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TstDatabase : public QObject {
    Q_OBJECT

private slots:
    // A read-only connection reads but cannot write, and never creates a missing file.
    void readOnlyConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.db"));
        QString error;
        // Open signals failure by a false result and fills the error text.
        QVERIFY(!TDbConnection::Open(path, TOpenMode::ReadOnly, &error));
        QVERIFY(error.contains(QStringLiteral("no such file")));
        QVERIFY(!QFile::exists(path));
        {
            auto writer = TDbConnection::Open(path, TOpenMode::CreateIfMissing, &error);
            QVERIFY2(writer, qPrintable(error));
            QSqlQuery q(writer->Db());
            QVERIFY(q.exec(QStringLiteral("create table t (x integer)")));
            QVERIFY(q.exec(QStringLiteral("insert into t values (1), (2), (3)")));
            QVERIFY(q.exec(QStringLiteral("create view v as select x from t")));
        }
        auto reader = TDbConnection::Open(path, TOpenMode::ReadOnly, &error);
        QVERIFY2(reader, qPrintable(error));
        QSqlQuery q(reader->Db());
        QVERIFY(q.exec(QStringLiteral("select count(1) from t")) && q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QVERIFY(!q.exec(QStringLiteral("insert into t values (4)")));

        // The row estimate serves only for sizing: a view or a missing table gives 0.
        QCOMPARE(RowEstimate(reader->Db(), QStringLiteral("t")), 3);
        QCOMPARE(RowEstimate(reader->Db(), QStringLiteral("v")), 0);
        QCOMPARE(RowEstimate(reader->Db(), QStringLiteral("missing")), 0);
    }
};

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
