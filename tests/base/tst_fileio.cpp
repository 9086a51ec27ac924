// Files in and out: every file the program writes keeps its old contents when the disk fills up
// during the write, and settings-sized reads refuse pipes, devices, loops and huge files.
#include "analysis/uProcessRegionCentral.h"
#include "app/uUniverseCsv.h"
#include "base/applog.h"
#include "base/functions.h"
#include "base/uFileIO.h"
#include "base/uIniFile.h"
#include "fulldisk.h"
#include "mapview/uColors.h"
#include "testsupport.h"
#include "tracking/qorPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::TFullDisk;
using testsupport::writeFile;

namespace {

// Writes the file named by the first argument; false with the reason in the second.
using TWriter = std::function<bool(const QString&, QString*)>;

// Enough text that no writer fits it under the limits below.
QString LongText(int lines)
{
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("line %1 of a file that does not fit on the disk").arg(i);
    return text.join(QLatin1Char('\n'));
}

} // namespace

// Lets a writer function be a column of the data-driven test.
Q_DECLARE_METATYPE(TWriter)

class TestFileIO : public QObject {
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOriginal_data();
    void fullDiskKeepsTheOriginal();
    void writeWithRoomReplaces();
    void universeExportOnAFullDisk();
    void specialTargetsAreNotWrittenOver_data();
    void specialTargetsAreNotWrittenOver();
    void readSmallFile_data();
    void readSmallFile();
    void iniFromASpecialFileStartsEmpty();
};

void TestFileIO::fullDiskKeepsTheOriginal_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<TWriter>("writer");
    QTest::addColumn<int>("room");

    // Four hundred keys, each holding one long line, saved through SaveTo to the target path.
    const TWriter ini = [](const QString& path, QString* error) {
        TIniFile file(path);
        for (int i = 0; i < 400; ++i)
            file.WriteString(QStringLiteral("online"), QStringLiteral("key%1").arg(i), LongText(1));
        return file.SaveTo(path, error);
    };
    const TWriter lists = [](const QString& path, QString* error) {
        TTrackingFiles files;
        // Both lists get the 300 long lines, so the saved file exceeds every room size used below.
        files.ClientFolders = LongText(300).split(QLatin1Char('\n'));
        files.IgnoredCharacters = files.ClientFolders;
        // SaveTrackingFiles takes a folder, so the target's folder is passed.
        return SaveTrackingFiles(QFileInfo(path).path(), files, error);
    };
    const TWriter colours = [](const QString& path, QString* error) {
        TColorObj colours;
        // Save names no path; the test expects the file given to LoadFrom to be the one written.
        colours.LoadFrom(path);
        for (int i = 0; i < 1000; ++i)
            colours.SetColor(QStringLiteral("Extra%1").arg(i), 0x123456);
        return colours.Save(error);
    };
    const TWriter log = [](const QString& path, QString* error) {
        TAppLog appLog(path);
        // Held, so all 300 lines reach the file at once through Release, whose result is what the
        // test checks.
        appLog.Hold();
        for (const QString& line : LongText(300).split(QLatin1Char('\n')))
            appLog.WriteLog(line);
        const bool ok = appLog.Release();
        *error = appLog.LastError();
        return ok;
    };
    const TWriter regionCentral = [](const QString& path, QString* error) {
        return WriteRegionCentral(path, {}, LongText(300), error);
    };
    // The source is written before the disk fills up.
    const TWriter copy = [](const QString& path, QString* error) {
        try {
            CopyFileContents(path + QStringLiteral(".source"), path);
        } catch (const std::runtime_error& e) {
            *error = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    };
    // Each writer is paired with the file name it targets, and the test builds the writer's path
    // from that name.
    const struct {
        const char* name;
        const char* file;
        TWriter writer;
    } writers[] = {
        { "settings", "vudoza.cfg", ini },
        { "lists", "qorclient.cfg", lists },
        { "colours", "colors.cfg", colours },
        { "log", "VUDoza.log", log },
        { "region file", "regionCentral.xml", regionCentral },
        { "copy", "custom.db", copy },
    };
    // Nothing fits, the first bytes fit, most of a buffer fits.
    for (const auto& w : writers)
        for (const int room : { 0, 7, 12000 })
            QTest::addRow("%s, %d bytes free", w.name, room) << QString::fromLatin1(w.file) << w.writer << room;
}

void TestFileIO::fullDiskKeepsTheOriginal()
{
    QFETCH(QString, fileName);
    QFETCH(TWriter, writer);
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    // Content that must survive byte for byte, whatever the writer attempts.
    const QByteArray original = "[online]\r\nVersionURL=http://127.0.0.1/version\r\nClient=Red=255\r\n";
    writeFile(path, original);
    writeFile(path + QStringLiteral(".source"), LongText(300).toUtf8());
    // Hidden files are listed too, so the later comparison also catches a hidden leftover.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    QString error;
    bool written = true;
    {
        // The block ends the TFullDisk before the checks below read the files.
        TFullDisk full { rlim_t(room) };
        QVERIFY(full.IsActive());
        written = writer(path, &error);
    }
    QVERIFY(!written);
    // Whichever writer failed, the error must name the target with native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QCOMPARE(readFile(path), original);
    // No temporary file is left beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestFileIO::writeWithRoomReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.cfg"));
    writeFile(path, "old");
    QString error;
    // 1 << 20 is 1048576 bytes of room, far more than the twelve bytes written, so the write
    // succeeds and leaves the error empty.
    TFullDisk full(1 << 20);
    QVERIFY(WriteFileChecked(path, "new contents", &error));
    QCOMPARE(readFile(path), QByteArray("new contents"));
    QVERIFY(error.isEmpty());
}

// The export replaces each table's file only when all of it was written.
void TestFileIO::universeExportOnAFullDisk()
{
    QTemporaryDir dir;
    // The first table's file holds earlier content that the failed export must not replace.
    const QString first = dir.filePath(UniverseCsvTables().first().File);
    writeFile(first, "kept");
    QString error;
    {
        TFullDisk full(0);
        try {
            // The export runs with zero room; its failure arrives as a std::runtime_error whose
            // text is kept for the checks.
            ExportUniverse(testsupport::fixtureDir(), dir.path(), true);
        } catch (const std::runtime_error& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    QVERIFY2(error.contains(QDir::toNativeSeparators(first)), qPrintable(error));
    QCOMPARE(readFile(first), QByteArray("kept"));
}

void TestFileIO::specialTargetsAreNotWrittenOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    // Each kind is a target that settings must not be read from or saved over, and its reason text
    // is expected in both the load problem and the save error.
    QTest::newRow("pipe") << "fifo"
                          << "not a regular file";
    QTest::newRow("link to a device") << "device"
                                      << "not a regular file";
    QTest::newRow("folder") << "folder"
                            << "not a regular file";
    QTest::newRow("huge") << "huge"
                          << "too large";
    QTest::newRow("link loop") << "loop"
                               << "symbolic link loop";
}

void TestFileIO::specialTargetsAreNotWrittenOver()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vudoza.cfg"));
    // Each kind builds a different target at path: a pipe, a link to a device, a folder, a file
    // one byte over the settings limit, or a link to itself, which loops.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("huge"))
        writeFile(path, QByteArray(MaxSettingsFileBytes + 1, 'x'));
    else
        QVERIFY(QFile::link(path, path));
    // Taken before the load and the save, so the checks at the end can show that the target's type
    // and size stayed the same.
    const QFileInfo before(path);

    TIniFile ini(path); // reading does not hang on the pipe or run on through the device
    QVERIFY2(ini.LoadProblem().contains(problem), qPrintable(ini.LoadProblem()));
    // A refused file loads as empty settings.
    QVERIFY(ini.ToText().isEmpty());
    ini.WriteString(QStringLiteral("online"), QStringLiteral("VersionURL"), QStringLiteral("x"));
    QString error;
    // A save after a change must fail for the same reason the load gave.
    QVERIFY(!ini.SaveTo(path, &error));
    QVERIFY2(error.contains(problem), qPrintable(error));

    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
}

void TestFileIO::readSmallFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("problem");
    // A file exactly at the limit is read; the state is passed as an int to fit the test column.
    QTest::newRow("within") << QByteArray("abc") << qint64(3) << int(TFileRead::TState::Read) << QString();
    QTest::newRow("empty") << QByteArray("") << qint64(3) << int(TFileRead::TState::Read) << QString();
    // Four bytes against a limit of 3 are ignored, and both sizes appear in the problem text.
    QTest::newRow("one byte over") << QByteArray("abcd") << qint64(3) << int(TFileRead::TState::Ignored)
                                   << "too large (4 bytes, at most 3 bytes)";
    // A null content means no file is written, so the read reports Missing with no problem text.
    QTest::newRow("missing") << QByteArray() << qint64(3) << int(TFileRead::TState::Missing) << QString();
}

void TestFileIO::readSmallFile()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, limit);
    QFETCH(int, state);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    if (!content.isNull())
        writeFile(path, content);
    const TFileRead read = ReadSmallFile(path, limit);
    QCOMPARE(int(read.State), state);
    QCOMPARE(read.Problem, problem);
    // Bytes are filled only when Ok holds; otherwise they must be empty.
    QCOMPARE(read.Bytes, read.Ok() ? content : QByteArray());
}

void TestFileIO::iniFromASpecialFileStartsEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.cfg"));
    // The device link is refused as not a regular file, so ReadInteger falls back to its default
    // of 640.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    const TIniFile ini(path);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("width"), 640), 640);
    // The problem text is the native path followed by the reason.
    QCOMPARE(ini.LoadProblem(), QDir::toNativeSeparators(path) + QStringLiteral(" ignored: not a regular file"));
}

QTEST_GUILESS_MAIN(TestFileIO)
#include "tst_fileio.moc"
