/*
 * Compares the data folder reported by RyResourceMgr with the one expected, first for the build
 * tree and then for an installed layout. For the latter, the test program copies itself into a
 * temporary prefix and runs the copy as a child process, so the lookup starts from the copy's
 * place. The child prints its answer on standard output and the parent compares it.
 */
#include "RyResourceMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// Run with this argument, the program only prints its data folder: a copy of it placed in a
// prefix shows what an installed program finds.
static const char kPrintDataDir[] = "--print-data-dir";

class TestDataDir : public QObject {
    Q_OBJECT

private slots:
    void buildTreeFindsTheStagedFolder();
    void installedProgramFindsItsPrefix_data();
    void installedProgramFindsItsPrefix();
};

void TestDataDir::buildTreeFindsTheStagedFolder()
{
    const QString staged = QDir(QStringLiteral(VUDORAVE_STAGED_DATADIR)).canonicalPath();
    // canonicalPath() is empty for a folder that does not exist, so a missing staged folder is
    // told apart from a wrong answer.
    QVERIFY2(!staged.isEmpty(), "the build tree has no staged data folder");
    QCOMPARE(QDir(RyResourceMgr::applicationDataDir()).canonicalPath(), staged);
}

void TestDataDir::installedProgramFindsItsPrefix_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("run from the prefix") << false;
    // A program linked into a folder on the PATH still belongs to its prefix.
    QTest::newRow("run through a symbolic link") << true;
}

void TestDataDir::installedProgramFindsItsPrefix()
{
    QFETCH(bool, throughLink);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString prefix = root.filePath(QStringLiteral("some prefix"));
    const QString dataDir = prefix + QStringLiteral("/share/vuvirovudorave");
    QVERIFY(QDir().mkpath(dataDir));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
    QString program = prefix + QStringLiteral("/bin/VuviroVudorave");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    if (throughLink) {
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("path/bin"))));
        const QString link = root.filePath(QStringLiteral("path/bin/VuviroVudorave"));
        QVERIFY(QFile::link(program, link));
        // The child now starts from a path outside the prefix, while the expected folder stays
        // inside it.
        program = link;
    }

    QProcess process;
    process.start(program, { QString::fromLatin1(kPrintDataDir) });
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    // The printed path is not resolved here, so the child itself must return it free of links;
    // trimmed() drops the newline.
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(), QDir(dataDir).canonicalPath());
}

int main(int argc, char** argv)
{
    // Handled before an application object exists, so applicationDataDir() has to work without
    // one.
    if (argc > 1 && qstrcmp(argv[1], kPrintDataDir) == 0) {
        std::printf("%s\n", qUtf8Printable(RyResourceMgr::applicationDataDir()));
        return 0;
    }
    QCoreApplication application(argc, argv);
    TestDataDir test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_framework_datadir.moc"
