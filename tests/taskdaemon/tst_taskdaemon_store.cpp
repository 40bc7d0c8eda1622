/*
 * Checks that the task store keeps its list in order with unique names and writes it to its file
 * with each accepted edit. A second TaskStore on the same path stands for a restart and shows what
 * really reached the file. load comes before the edits, and it also decides what becomes of a
 * damaged file: a copy is set aside and the list starts empty.
 */
#include "TaskStore.h"
#include "TestFiles.h"

#include <QtTest>

namespace {
// recinfo can differ between tasks of one name, so a test can tell which version survived.
StoredTask task(const QString& name, const QString& recinfo = QStringLiteral("{\"recwhat\": 1}"))
{
    return { name, true, false, QStringLiteral("0,1,0,1,0,0,0"), QStringLiteral("06-10-2026 14:00:00"), recinfo };
}

QStringList namesOf(const TaskStore& store)
{
    QStringList names;
    for (const StoredTask& stored : store.tasks())
        names << stored.name;
    return names;
}

} // namespace

class TestTaskStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The old folder is deleted
    // with its files, and the subfolders in m_path do not exist yet: the store has to create them
    // when it first saves.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("sub/folder/tasks.json"));
    }

    // What comes back after a restart is what was sent, character for character, in the same order.
    void listSurvivesReloadVerbatim()
    {
        // Texts that parsing or tidying would change: blanks at the ends, an unclosed list, an
        // empty name, a date that is none. The third recinfo holds an accented letter next to its
        // six-character escape; passed through a JSON parser, both would come back as the letter.
        const QVector<StoredTask> tasks {
            { QStringLiteral("  blanks  around "), true, true, QStringLiteral(" 1,0,,x"), QStringLiteral("  "),
                QStringLiteral("{ \"a\" : \"b\" }\n") },
            { QStringLiteral("quotes \" ' \\ and tab\t"), false, false, QString(), QStringLiteral("not a date"),
                QString() },
            { QStringLiteral("Aufnahme \u00fc\u00df \u5f55\u5236 \U0001F3A5"), true, false,
                QStringLiteral("0,0,0,0,0,0,0"), QStringLiteral("12-31-2026 23:59:59"),
                QStringLiteral("{\"title\":\"\u00e9\\u00e9\\\"\"}") },
            { QString(), false, true, QStringLiteral("1,1,1,1,1,1,1"), QStringLiteral("01-01-2027 00:00:00"),
                QStringLiteral("[1,2") },
        };
        TaskStore store(m_path);
        QCOMPARE(store.load().outcome, TaskStore::LoadResult::Outcome::NoFile);
        for (const StoredTask& stored : tasks)
            QCOMPARE(store.add(stored), TaskStore::EditResult::Saved);

        // The test never asks for a save, so this load shows that add writes the file itself.
        TaskStore reloaded(m_path);
        QCOMPARE(reloaded.load().outcome, TaskStore::LoadResult::Outcome::Loaded);
        QCOMPARE(reloaded.tasks(), tasks);
    }

    void editsKeepOrderAndNamesUnique()
    {
        TaskStore store(m_path);
        store.load();
        for (const char* name : { "a", "b", "c", "d" })
            QCOMPARE(store.add(task(QString::fromLatin1(name))), TaskStore::EditResult::Saved);

        // Adding a name already there replaces that task where it stands.
        QCOMPARE(store.add(task(QStringLiteral("b"), QStringLiteral("new b"))), TaskStore::EditResult::Saved);
        QCOMPARE(namesOf(store), QStringList({ "a", "b", "c", "d" }));
        QCOMPARE(store.tasks().at(1).recinfo, QStringLiteral("new b"));

        // A change may rename; the task keeps its place.
        StoredTask renamed = task(QStringLiteral("c2"), QStringLiteral("was c"));
        renamed.enable = false;
        QCOMPARE(store.change(QStringLiteral("c"), renamed), TaskStore::EditResult::Saved);
        QCOMPARE(namesOf(store), QStringList({ "a", "b", "c2", "d" }));
        QCOMPARE(store.tasks().at(2), renamed);

        // Renamed onto another task's name: that task gives way, so a name still means one task.
        QCOMPARE(store.change(QStringLiteral("d"), task(QStringLiteral("a"), QStringLiteral("was d"))),
            TaskStore::EditResult::Saved);
        // The task d becomes a and keeps its own place, while the old a at the front is dropped:
        // a, b, c2, d turns into b, c2, a.
        QCOMPARE(namesOf(store), QStringList({ "b", "c2", "a" }));
        QCOMPARE(store.tasks().at(2).recinfo, QStringLiteral("was d"));

        QCOMPARE(store.remove(QStringLiteral("b")), TaskStore::EditResult::Saved);
        QCOMPARE(namesOf(store), QStringList({ "c2", "a" }));

        // An edit of an unknown name has to leave both the list and the bytes of the file as they
        // were.
        const QByteArray saved = testfiles::readFile(m_path);
        QCOMPARE(store.change(QStringLiteral("b"), task(QStringLiteral("x"))), TaskStore::EditResult::UnknownName);
        QCOMPARE(store.remove(QStringLiteral("zz")), TaskStore::EditResult::UnknownName);
        QCOMPARE(namesOf(store), QStringList({ "c2", "a" }));
        QCOMPARE(testfiles::readFile(m_path), saved);

        TaskStore reloaded(m_path);
        reloaded.load();
        QCOMPARE(reloaded.tasks(), store.tasks());
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray valid = R"({"name":"a","enable":true,"repeat":false,"week":"","date":"","recinfo":""})";
        QTest::newRow("not JSON") << QByteArray("[{\"name\": \"a\",");
        // A file of no bytes is damaged, unlike a missing file, which gives NoFile.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not a list") << QByteArray("{\"name\": \"a\"}");
        // One bad entry condemns the whole file: the valid one beside it is not kept, since the
        // list has to be empty after the load.
        QTest::newRow("entry not an object") << QByteArray("[" + valid + ", 3]");
        QTest::newRow("value missing") << QByteArray(
            R"([{"name":"a","enable":true,"repeat":false,"week":"","date":""}])");
        QTest::newRow("value of another type")
            << QByteArray(R"([{"name":"a","enable":1,"repeat":false,"week":"","date":"","recinfo":""}])");
        QTest::newRow("name twice") << QByteArray("[" + valid + "," + valid + "]");
    }
    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        testfiles::writeFile(m_path, content);

        TaskStore store(m_path);
        const TaskStore::LoadResult loaded = store.load();
        QCOMPARE(loaded.outcome, TaskStore::LoadResult::Outcome::Damaged);
        QVERIFY(!loaded.problem.isEmpty());
        QCOMPARE(loaded.setAsidePath, m_path + ".damaged");
        QCOMPARE(testfiles::readFile(loaded.setAsidePath), content);
        QVERIFY(store.tasks().isEmpty());

        // The store goes on empty, and a later damaged file does not replace the copy kept before.
        QCOMPARE(store.add(task(QStringLiteral("fresh"))), TaskStore::EditResult::Saved);
        // Overwrites the list just saved. The name ending in .damaged is already taken when the
        // second store sets this file aside, so the new copy gets .damaged.2.
        testfiles::writeFile(m_path, "garbage");
        TaskStore again(m_path);
        QCOMPARE(again.load().setAsidePath, m_path + ".damaged.2");
        QCOMPARE(testfiles::readFile(m_path + ".damaged"), content);
    }

    // The edit still holds while the daemon runs, and the failure is reported rather than lost.
    void unwritableFileIsReported()
    {
        const QString plain = m_dir->filePath(QStringLiteral("plain"));
        testfiles::writeFile(plain, "a file, not a folder");
        // The parent of this path is a plain file, so no folder can be made there, whatever rights
        // the test runs with.
        TaskStore store(plain + QStringLiteral("/tasks.json"));
        store.load();
        QCOMPARE(store.add(task(QStringLiteral("a"))), TaskStore::EditResult::NotSaved);
        QVERIFY(!store.saveError().isEmpty());
        QCOMPARE(namesOf(store), QStringList({ "a" }));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestTaskStore)
#include "tst_taskdaemon_store.moc"
