/*
 * Drives the recording history window through its own widgets and checks what it shows, stores,
 * asks and does to files on disk. A test usually enters recordings in the store, builds the
 * dialog, works a button, menu or filter, and then compares the rows, the stored paths, the
 * questions asked and the trash. init() starts each run with a new settings file, an empty
 * recordings folder and an empty trash, so no test depends on another. Message boxes and dialogs
 * are answered by an installed callback that also records them, and a fake opener stands in for
 * the desktop.
 */
#include "FakeOpener.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "app/AppStartup.h"
#include "foundation/HistoryFileUtils.h"
#include "foundation/SignalsTransfer.h"
#include "library/DlgDeleteFile.h"
#include "library/HistoryFileListItemWidget.h"
#include "library/HistoryFileListWidget.h"
#include "library/RecordHistoryDlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name without the ending, and init() and cleanup() run around
// every row of that table, not just once per function.
class TstRecordHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsShowTheStoreNewestFirst();
    void rowShowsItsTextsWhole_data();
    void rowShowsItsTextsWhole();
    void kindAndSearchFilterTheRows();
    void newEntryComesFirstAndShowsEveryKind();
    void selectedRowOffersItsActions();
    void contextMenuOffersOnlyDeleteForAMissingFile();
    void playAndOpenFolderGoToTheDesktop();
    void nothingOpensTellsThePath_data();
    void nothingOpensTellsThePath();
    void actionOnAMissingFileDropsTheEntry();
    void rename_data();
    void rename();
    void deleteMovesTheFileToTheTrash_data();
    void deleteMovesTheFileToTheTrash();
    void removeAllTakesTheRowsShown();
    void languageChangeKeepsTheKind();
    void removeAllOnAnEmptyListAsksNothing();
    void deleteDialogRemembersItsTick();
    void recordMoreClosesTheWindow();

private:
    // A file in the recordings folder, entered in the store (newest last); missing leaves it unwritten.
    QString addRecording(const QString& name, HistoryFileType type, bool missing = false);
    // A video entry with these texts in its columns.
    void addVideo(const QString& name, const QString& resolution, const QString& duration, const QString& size);
    // Sets m_dialog, which list(), rowAt(), button() and shownNames() dereference unchecked, so it
    // has to come before them in a test.
    void buildDialog();
    HistoryFileListWidget* list() const;
    // The index counts hidden rows too, and 0 is the newest entry.
    HistoryFileListItemWidget* rowAt(int index) const;
    QPushButton* button(int row, const char* name) const;
    QStringList storedPaths() const;
    QStringList shownNames() const;
    // Answers every box and dialog with answer(request), counting what was asked.
    void answerWith(std::function<RyModalAnswer(const RyModalRequest&)> answer);
    static QString trashRoot();
    // Where the trash keeps a file of that name.
    static QString trashed(const QString& name);

    // Holds only the settings files. The recordings lie in m_folder, which is in the home folder
    // and is emptied by init().
    QTemporaryDir m_work;
    QString m_folder;
    std::unique_ptr<RecordHistoryDlg> m_dialog;
    std::unique_ptr<FakeOpener> m_opener;
    // Requests in the order they were asked. init() empties it, but answerWith() does not, so a
    // test that changes the answer midway keeps the earlier requests.
    QList<RyModalRequest> m_asked;
};

void TstRecordHistory::initTestCase()
{
    // Registers the resources by hand, because those linked in from a static library are not
    // registered on their own.
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    // The skin gets a settings file of its own, so applySkin() works from an empty store in the
    // temporary folder. init() then points the store at another file for every test.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("skin.ini")));
    AppStartup::applySkin(); // the kinds' icons come from the skin
}

void TstRecordHistory::init()
{
    QVERIFY(m_work.isValid());
    // Every test uses this same path, so the file left by the last one has to go. Otherwise its
    // history entries and its remembered delete choice would show up in the next test.
    QFile::remove(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    // In the home folder, on the trash's file system.
    m_folder = QDir::home().filePath(QStringLiteral("Recordings"));
    // rename() counts what lies in this folder, so it has to start empty.
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
    // Video_a.mp4 goes to the trash in more than one test. A copy left behind could satisfy a
    // later check by itself, or make the trash store the new file under another name.
    QDir(trashRoot()).removeRecursively();
    m_opener = std::make_unique<FakeOpener>(FakeOpener::Opens);
    m_asked.clear();
    // The default answer presses OK in whatever is asked. Tests that need another choice replace
    // it with their own answerWith() call.
    answerWith([](const RyModalRequest&) { return RyModalAnswer { int(QDialogButtonBox::Ok), {}, {} }; });
}

void TstRecordHistory::cleanup()
{
    // Openers that were started may still be running when a test ends. They are waited for while
    // the fake opener exists, and the dialog then goes before the opener and the answerer it may
    // use.
    FakeOpener::waitUntilAllEnded();
    m_dialog.reset();
    m_opener.reset();
    RyModalAnswerer::clearAnswerer();
}

// The file's content is its own name, so a.mp4 holds the five bytes "a.mp4". After a rename or a
// delete, a test can read a path and tell which file ended up there. Images have no length, so
// their duration is left empty.
QString TstRecordHistory::addRecording(const QString& name, HistoryFileType type, bool missing)
{
    const QString path = m_folder + QLatin1Char('/') + name;
    if (!missing)
        testfiles::writeFile(path, name.toUtf8());
    const bool image = type == HistoryFileType_Image;
    HistoryFileUtils::addSavefileHistroy(path, type, QStringLiteral("1920*1080"),
        image ? QString() : QStringLiteral("00:01:05"), QStringLiteral("2.4MB"));
    return path;
}

void TstRecordHistory::addVideo(
    const QString& name, const QString& resolution, const QString& duration, const QString& size)
{
    const QString path = m_folder + QLatin1Char('/') + name;
    testfiles::writeFile(path, name.toUtf8());
    HistoryFileUtils::addSavefileHistroy(path, HistoryFileType_Video, resolution, duration, size);
}

// The dialog has no parent, so m_dialog is its only owner. Showing it is part of the setup: that
// selects the first row, and a row's buttons are enabled only while it is selected.
void TstRecordHistory::buildDialog()
{
    m_dialog = std::make_unique<RecordHistoryDlg>(nullptr);
    m_dialog->show();
}

HistoryFileListWidget* TstRecordHistory::list() const
{
    return m_dialog->findChild<HistoryFileListWidget*>(QStringLiteral("lstFile"));
}

// A filter hides rows but keeps their indexes. With Video_b, Snapshot_a, Audio_a and Video_a in
// the list and only images shown, the one visible row is still rowAt(1).
HistoryFileListItemWidget* TstRecordHistory::rowAt(int index) const
{
    return qobject_cast<HistoryFileListItemWidget*>(list()->itemWidget(list()->item(index)));
}

QPushButton* TstRecordHistory::button(int row, const char* name) const
{
    return rowAt(row)->findChild<QPushButton*>(QLatin1String(name));
}

// Reads the store anew on each call, newest entry first, so it shows what was really saved and not
// what the list displays.
QStringList TstRecordHistory::storedPaths() const
{
    QStringList paths;
    for (const HistoryFileUtils::HistoryFile& file : HistoryFileUtils::savefileHistroy())
        paths.append(file.filePath);
    return paths;
}

// Filtered rows stay in the list as hidden items, so they are skipped here while list()->count()
// still includes them. The name comes from the row's text(), which is whole even when the field
// shows it shortened.
QStringList TstRecordHistory::shownNames() const
{
    QStringList names;
    for (int i = 0; i < list()->count(); ++i) {
        if (!list()->item(i)->isHidden())
            names.append(rowAt(i)->text());
    }
    return names;
}

// The request is recorded before the answer is worked out, and an answer is given to every
// request, so no box is left waiting for a user. The callback holds this object's pointer, which
// is why cleanup() takes it away again.
void TstRecordHistory::answerWith(std::function<RyModalAnswer(const RyModalRequest&)> answer)
{
    RyModalAnswerer::setAnswerer([this, answer](const RyModalRequest& request) {
        m_asked.append(request);
        return std::optional<RyModalAnswer>(answer(request));
    });
}

// The location is looked up on each call and follows XDG_DATA_HOME, so a test that changes the
// variable must put it back before asking for a trash path.
QString TstRecordHistory::trashRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

// The desktop trash standard keeps the files themselves in "files" and their records in a folder
// beside it.
QString TstRecordHistory::trashed(const QString& name)
{
    return trashRoot() + QStringLiteral("/files/") + name;
}

void TstRecordHistory::rowsShowTheStoreNewestFirst()
{
    const QString video = addRecording(QStringLiteral("Video_26-12-01_10-00-00.mp4"), HistoryFileType_Video);
    addRecording(QStringLiteral("Audio_26-12-02_10-00-00.mp3"), HistoryFileType_Audio);
    // Entered in the store but never written to disk, so this row alone must report its file as
    // missing.
    addRecording(QStringLiteral("Snapshot_26-12-03_10-00-00.png"), HistoryFileType_Image, true);
    buildDialog();

    QCOMPARE(shownNames(),
        QStringList(
            { "Snapshot_26-12-03_10-00-00.png", "Audio_26-12-02_10-00-00.mp3", "Video_26-12-01_10-00-00.mp4" }));
    // The first entry added is the last row. Each item carries its full path in UserRole and its
    // kind in the role after it.
    QCOMPARE(list()->item(2)->data(Qt::UserRole).toString(), video);
    QCOMPARE(list()->item(2)->data(Qt::UserRole + 1).toInt(), int(HistoryFileType_Video));
    QVERIFY(!list()->item(2)->icon().isNull());
    HistoryFileListItemWidget* row = rowAt(2);
    QCOMPARE(row->findChild<QLabel*>(QStringLiteral("lblReso"))->text(), QStringLiteral("1920*1080"));
    QCOMPARE(row->findChild<QLabel*>(QStringLiteral("lblDura"))->text(), QStringLiteral("00:01:05"));
    QCOMPARE(row->findChild<QLabel*>(QStringLiteral("lblSize"))->text(), QStringLiteral("2.4MB"));
    QVERIFY(rowAt(0)->fileMissed());
    QVERIFY(!rowAt(1)->fileMissed());
    QVERIFY(!row->fileMissed());
    // The row's widget takes the list's width less the column kept for the kind's icon.
    QCOMPARE(row->width(), list()->width() - list()->property("iconWidth").toInt());
}

// The rows pair names that fit the field with one too long for it, and sizes from six characters
// ("0.50KB") to nine ("1024.00MB"), so a fixed column width that is too small for one of them
// fails.
void TstRecordHistory::rowShowsItsTextsWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("size");
    const QString longName
        = QStringLiteral("Screen recording of the weekly planning meeting with the whole team_26-12-14_01-32-00.mp4");
    QTest::newRow("long name, kilobytes") << longName << "1920*1080"
                                          << "01:02:03"
                                          << "377.95KB";
    QTest::newRow("megabytes") << "Video_26-12-01_10-00-00.mp4"
                               << "1280*720"
                               << "00:00:09"
                               << "22.21MB";
    QTest::newRow("gigabytes") << longName << "3840*2160"
                               << "10:00:00"
                               << "1.50GB";
    QTest::newRow("widest size") << "Video_26-12-01_10-00-00.mp4"
                                 << "7680*4320"
                                 << "23:59:59"
                                 << "1024.00MB";
    QTest::newRow("short name") << "a.mp4"
                                << "640*480"
                                << "00:00:01"
                                << "0.50KB";
}

// At the window's first size: the name shortened in the middle to the field it has, every other
// column whole and in line with the same column of the other rows.
void TstRecordHistory::rowShowsItsTextsWhole()
{
    QFETCH(QString, name);
    QFETCH(QString, resolution);
    QFETCH(QString, duration);
    QFETCH(QString, size);
    // Added first, so it becomes row 1 and serves as the row whose columns are compared with those
    // of row 0.
    addVideo(
        QStringLiteral("Other.mp4"), QStringLiteral("1920*1080"), QStringLiteral("00:01:05"), QStringLiteral("2.4MB"));
    addVideo(name, resolution, duration, size);
    // Made with the main window and shown later, as the program does.
    m_dialog = std::make_unique<RecordHistoryDlg>(nullptr);
    // Lets events posted by the constructor run while the window is still hidden. A layout worked
    // out too early then shows up in the measurements below.
    QCoreApplication::processEvents();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    HistoryFileListItemWidget* row = rowAt(0);
    HistoryFileListItemWidget* other = rowAt(1);
    QCOMPARE(row->text(), name);

    auto* field = row->findChild<QLineEdit*>(QStringLiteral("lblFileName"));
    const QFontMetrics nameMetrics = field->fontMetrics();
    // What a frameless line edit shows of its text: its width less its own margins and the cursor.
    const int room = field->width() - 5;
    if (nameMetrics.horizontalAdvance(name) <= room) {
        QCOMPARE(field->text(), name);
    } else {
        // Shortened in the middle, its start and end shown, to about the room there is.
        const QString shown = field->text();
        // U+2026 is the ellipsis. For "Scre…mp4" the cut is at 4, so the name must start with
        // "Scre" and end with "mp4". Without an ellipsis indexOf gives -1 and the first check
        // fails.
        const int cut = shown.indexOf(QChar(0x2026));
        QVERIFY2(cut > 0 && cut < shown.size() - 1, qPrintable(shown));
        QVERIFY2(name.startsWith(shown.left(cut)) && name.endsWith(shown.mid(cut + 1)), qPrintable(shown));
        // The shortened text must fit but not waste the field. With 200 pixels of room and a W 10
        // pixels wide, widths from 181 to 200 pass.
        const int shownWidth = nameMetrics.horizontalAdvance(shown);
        QVERIFY2(shownWidth <= room && shownWidth > room - 2 * nameMetrics.horizontalAdvance(QLatin1Char('W')),
            qPrintable(QStringLiteral("\"%1\" in %2 pixels").arg(shown).arg(room)));
    }

    for (const char* column : { "lblReso", "lblDura", "lblSize" }) {
        auto* label = row->findChild<QLabel*>(QLatin1String(column));
        // The label's own hint is the width it needs to paint its text whole.
        const QString message = QStringLiteral("%1 \"%2\": %3 of %4 pixels")
                                    .arg(QLatin1String(column), label->text())
                                    .arg(label->width())
                                    .arg(label->sizeHint().width());
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(message));
        // A label's geometry is relative to its own row, so equal rectangles mean that the columns
        // line up from row to row.
        QCOMPARE(label->geometry(), other->findChild<QLabel*>(QLatin1String(column))->geometry());
    }
    QCOMPARE(row->findChild<QLabel*>(QStringLiteral("lblSize"))->text(), size);
}

void TstRecordHistory::kindAndSearchFilterTheRows()
{
    addRecording(QStringLiteral("Video_a.mp4"), HistoryFileType_Video);
    addRecording(QStringLiteral("Audio_a.mp3"), HistoryFileType_Audio);
    addRecording(QStringLiteral("Snapshot_a.png"), HistoryFileType_Image);
    addRecording(QStringLiteral("Video_b.mp4"), HistoryFileType_Video);
    buildDialog();
    auto* kind = m_dialog->findChild<QComboBox*>(QStringLiteral("cmbType"));
    auto* search = m_dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"));

    // Three kinds and "Show all". The entries are looked up by their text below, so their order in
    // the box does not matter.
    QCOMPARE(kind->count(), 4);
    kind->setCurrentIndex(kind->findText(QStringLiteral("Video")));
    QCOMPARE(shownNames(), QStringList({ "Video_b.mp4", "Video_a.mp4" }));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Image")));
    QCOMPARE(shownNames(), QStringList({ "Snapshot_a.png" }));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Show all")));
    QCOMPARE(shownNames().size(), 4);

    // Every keystroke narrows; letter case counts.
    QTest::keyClicks(search, QStringLiteral("_a"));
    QCOMPARE(shownNames(), QStringList({ "Snapshot_a.png", "Audio_a.mp3", "Video_a.mp4" }));
    // The field now holds "_a.mp", which Audio_a.mp3 and Video_a.mp4 contain but Snapshot_a.png
    // does not.
    QTest::keyClicks(search, QStringLiteral(".mp"));
    QCOMPARE(shownNames(), QStringList({ "Audio_a.mp3", "Video_a.mp4" }));
    search->setText(QStringLiteral("video"));
    QVERIFY(shownNames().isEmpty());
    // The kind changes while the search still hides everything. Clearing the search must then
    // bring back the audio row only, which shows that both filters apply together.
    kind->setCurrentIndex(kind->findText(QStringLiteral("Audio")));
    search->clear();
    QCOMPARE(shownNames(), QStringList({ "Audio_a.mp3" }));
}

void TstRecordHistory::newEntryComesFirstAndShowsEveryKind()
{
    addRecording(QStringLiteral("Audio_a.mp3"), HistoryFileType_Audio);
    buildDialog();
    auto* kind = m_dialog->findChild<QComboBox*>(QStringLiteral("cmbType"));
    // The new entry is a video, so this filter would hide it. The window has to go back to "Show
    // all" for the row to appear.
    kind->setCurrentIndex(kind->findText(QStringLiteral("Audio")));
    // The tool strip tells the window about every new entry.
    connect(SignalsTransfer::instance(), &SignalsTransfer::onAddHistoryFile, m_dialog.get(),
        [this] { m_dialog->isAddedHistory(); });

    const QString path = m_folder + QStringLiteral("/Video_new.mp4");
    testfiles::writeFile(path, "movie");
    // The test does not write to the store itself: this one call has to lead both to the stored
    // entry and to the signal that refreshes the window.
    SignalsTransfer::instance()->addHistoryFile(
        path, HistoryFileType_Video, QStringLiteral("1280*720"), QStringLiteral("00:00:09"), QStringLiteral("1MB"));

    QCOMPARE(kind->currentText(), QStringLiteral("Show all"));
    QCOMPARE(shownNames(), QStringList({ "Video_new.mp4", "Audio_a.mp3" }));
    QCOMPARE(storedPaths().first(), path);
}

// Buttons follow the selection: the selected row offers its actions, the row left behind does not.
void TstRecordHistory::selectedRowOffersItsActions()
{
    // Added first, so the missing file is row 1 and the existing one is row 0.
    addRecording(QStringLiteral("Gone.mp4"), HistoryFileType_Video, true);
    addRecording(QStringLiteral("Here.mp4"), HistoryFileType_Video);
    buildDialog();
    QCOMPARE(list()->currentRow(), 0); // showing the window selects the first row

    for (const char* name : { "btnPreview", "btnRename", "btnOpen", "btnShare", "btnRemove" })
        QVERIFY2(button(0, name)->isEnabled(), name);
    QVERIFY(button(0, "btnMissing")->isHidden());

    // Moving the selection must switch row 0 off completely. Row 1 then offers only removal and
    // the button that marks a missing file, since nothing else can work without the file.
    list()->setCurrentRow(1);
    for (const char* name : { "btnPreview", "btnRename", "btnOpen", "btnShare", "btnRemove" })
        QVERIFY2(!button(0, name)->isEnabled(), name);
    QVERIFY(button(1, "btnRemove")->isEnabled());
    for (const char* name : { "btnPreview", "btnRename", "btnOpen", "btnShare" })
        QVERIFY2(!button(1, name)->isEnabled(), name);
    QVERIFY(button(1, "btnMissing")->isEnabled());
    QVERIFY(!button(1, "btnMissing")->isHidden());
}

void TstRecordHistory::contextMenuOffersOnlyDeleteForAMissingFile()
{
    addRecording(QStringLiteral("Gone.mp4"), HistoryFileType_Video, true);
    addRecording(QStringLiteral("Here.mp4"), HistoryFileType_Video);
    buildDialog();
    auto* menu = list()->findChild<QMenu*>();
    QVERIFY(menu);
    const QStringList usable { "Play", "Rename", "Open folder", "Share" };

    for (int row : { 0, 1 }) {
        // The signal is emitted directly instead of sending a right click. It carries a position
        // inside the list's viewport, which is the coordinate system visualItemRect() uses.
        emit list()->customContextMenuRequested(list()->visualItemRect(list()->item(row)).center());
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions.last()->text(), QStringLiteral("Delete"));
        QVERIFY(actions.last()->isEnabled());
        // Only "Delete" has a fixed place, at the end. The four before it may come in any order,
        // and they are enabled for row 0, whose file exists, and disabled for row 1.
        for (QAction* action : actions.mid(0, 4)) {
            QVERIFY(usable.contains(action->text()));
            QCOMPARE(action->isEnabled(), row == 0);
        }
        // Without this the menu from the first round would still be visible and would satisfy the
        // wait in the second.
        menu->hide();
    }
}

void TstRecordHistory::playAndOpenFolderGoToTheDesktop()
{
    const QString path = addRecording(QStringLiteral("Video_a.mp4"), HistoryFileType_Video);
    buildDialog();

    QTest::mouseClick(button(0, "btnPreview"), Qt::LeftButton);
    // The opener's record may arrive after the click returns, so the comparison is retried until
    // it matches or times out. The record grows with each action, hence the longer list at every
    // step.
    QTRY_COMPARE(m_opener->opened(), QStringList({ path }));
    QTest::mouseClick(button(0, "btnOpen"), Qt::LeftButton);
    QTRY_COMPARE(m_opener->opened(), QStringList({ path, m_folder }));
    // A double click on a row plays the file, like the preview button.
    emit list()->itemDoubleClicked(list()->item(0));
    QTRY_COMPARE(m_opener->opened(), QStringList({ path, m_folder, path }));
    // A failed opening is only known once the opener has ended, so the check that nothing was
    // asked has to wait for that.
    FakeOpener::waitUntilAllEnded();
    QVERIFY(m_asked.isEmpty());
}

void TstRecordHistory::nothingOpensTellsThePath_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("opener"); // FakeOpener::Behaviour
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("folder");
    // Across the four rows, each button and each way of failing is met once with "Copy Path" and
    // once with OK.
    QTest::newRow("play, no opener") << "btnPreview" << int(FakeOpener::Missing) << false << false;
    QTest::newRow("play, no application") << "btnPreview" << int(FakeOpener::FindsNoApplication) << true << false;
    QTest::newRow("open folder, no opener") << "btnOpen" << int(FakeOpener::Missing) << true << true;
    QTest::newRow("open folder, no application") << "btnOpen" << int(FakeOpener::FindsNoApplication) << false << true;
}

// A desktop where nothing opens the file says so, with the path the user can open by hand and a
// button that puts it on the clipboard.
void TstRecordHistory::nothingOpensTellsThePath()
{
    QFETCH(QString, action);
    QFETCH(int, opener);
    QFETCH(bool, copy);
    QFETCH(bool, folder);
    // Assigning alone would build the new opener before destroying the old one, and the old one
    // would then restore the PATH over the new one's change.
    m_opener.reset(); // gives the PATH back first
    m_opener = std::make_unique<FakeOpener>(FakeOpener::Behaviour(opener));
    // The space in the name checks that the path reaches the opener and the message in one piece.
    const QString path = addRecording(QStringLiteral("Video a.mp4"), HistoryFileType_Video);
    const QString shown = folder ? m_folder : path;
    // A known text beforehand shows whether the clipboard was left alone when OK was pressed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The button's number is found through its text, because "Copy Path" is a custom button with
    // no standard value to name here.
    answerWith([copy](const RyModalRequest& request) {
        return RyModalAnswer { copy ? request.buttonTexts.key(QStringLiteral("Copy Path")) : int(QDialogButtonBox::Ok),
            {}, {} };
    });
    buildDialog();

    QTest::mouseClick(button(0, action.toLatin1().constData()), Qt::LeftButton);
    QTRY_COMPARE(m_asked.size(), 1);
    const RyModalRequest& asked = m_asked.first();
    QCOMPARE(asked.kind, RyModalRequest::MessageBox);
    QCOMPARE(asked.icon, 2); // a warning
    QVERIFY2(asked.text.endsWith(QLatin1Char('\n') + shown), qPrintable(asked.text));
    QVERIFY(asked.text.contains(folder ? QStringLiteral("this folder") : QStringLiteral("this file")));
    QCOMPARE(asked.buttonTexts.values(), QStringList({ "OK", "Copy Path" }));
    QCOMPARE(QGuiApplication::clipboard()->text(), copy ? shown : QStringLiteral("before"));
    // An opener that is missing never runs and records nothing. One that finds no application does
    // run, so it records the path before it fails.
    QCOMPARE(m_opener->opened(), opener == FakeOpener::Missing ? QStringList() : QStringList({ shown }));
}

void TstRecordHistory::actionOnAMissingFileDropsTheEntry()
{
    const QString kept = addRecording(QStringLiteral("Here.mp4"), HistoryFileType_Video);
    const QString gone = addRecording(QStringLiteral("Gone.mp4"), HistoryFileType_Video);
    buildDialog();
    // Removed after the list was built, so the row still looks playable and its button is enabled.
    // The click itself has to notice that the file is gone.
    QFile::remove(gone); // deleted outside the program while the list is up

    QTest::mouseClick(button(0, "btnPreview"), Qt::LeftButton);
    // The question comes up during the click, so there is nothing to wait for. The default answer
    // from init() is OK, which drops the entry from both the list and the store.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first().text, QStringLiteral("Invalid local file, click OK to remove from the list."));
    FakeOpener::waitUntilAllEnded();
    QVERIFY(m_opener->opened().isEmpty());
    QCOMPARE(shownNames(), QStringList({ "Here.mp4" }));
    QCOMPARE(storedPaths(), QStringList({ kept }));
}

void TstRecordHistory::rename_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result"); // the name the file has afterwards
    QTest::addColumn<QString>("refusal"); // the start of the message shown, empty for none

    QTest::newRow("trimmed, suffix kept") << "Video_a.mp4" << true << "  Holiday trip "
                                          << "Holiday trip.mp4"
                                          << "";
    // With no suffix to keep, the result must be "Trip" and not "Trip." with a dot left over.
    QTest::newRow("no suffix, no dot") << "Video_a" << true << "Trip"
                                       << "Trip"
                                       << "";
    QTest::newRow("same name") << "Video_a.mp4" << true << "Video_a"
                               << "Video_a.mp4"
                               << "";
    QTest::newRow("cancelled") << "Video_a.mp4" << false << "Trip"
                               << "Video_a.mp4"
                               << "";
    QTest::newRow("blank") << "Video_a.mp4" << true << "   "
                           << "Video_a.mp4"
                           << "Please enter a file name.";
    // Taken as a path, this would move the file out of the recordings folder.
    QTest::newRow("separator") << "Video_a.mp4" << true << "../Trip"
                               << "Video_a.mp4"
                               << "A file name cannot contain";
    // The typed name is only taken once the kept suffix is added: "Other" becomes "Other.mp4",
    // which rename() puts there beforehand.
    QTest::newRow("name taken") << "Video_a.mp4" << true << "Other"
                                << "Video_a.mp4"
                                << "A file named \"Other.mp4\"";
}

void TstRecordHistory::rename()
{
    QFETCH(QString, original);
    QFETCH(bool, confirm);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, refusal);

    const QString other = addRecording(QStringLiteral("Other.mp4"), HistoryFileType_Video);
    const QString path = addRecording(original, HistoryFileType_Video);
    buildDialog();
    // The name prompt gets the typed text with 1 for accepted or 0 for cancelled. A refusal
    // message that follows it is closed with OK.
    answerWith([&](const RyModalRequest& request) {
        if (request.kind == RyModalRequest::InputText)
            return RyModalAnswer { confirm ? 1 : 0, typed, {} };
        return RyModalAnswer { int(QDialogButtonBox::Ok), {}, {} };
    });

    QTest::mouseClick(button(0, "btnRename"), Qt::LeftButton);

    QVERIFY(!m_asked.isEmpty());
    QCOMPARE(m_asked.first().text, QStringLiteral("Please enter new file name:"));
    // The prompt offers the name up to its last dot, "Video_a" for Video_a.mp4, so the user does
    // not edit the suffix.
    QCOMPARE(m_asked.first().value, QFileInfo(original).completeBaseName());
    if (refusal.isEmpty()) {
        QCOMPARE(m_asked.size(), 1);
    } else {
        QCOMPARE(m_asked.size(), 2);
        QVERIFY2(m_asked.last().text.startsWith(refusal), qPrintable(m_asked.last().text));
    }
    const QString now = m_folder + QLatin1Char('/') + result;
    QVERIFY(QFileInfo::exists(now));
    // The content is still the original name, which proves that this is the same file moved and
    // not a new one.
    QCOMPARE(testfiles::readFile(now), original.toUtf8());
    QCOMPARE(testfiles::readFile(other), QByteArray("Other.mp4"));
    // QDir counts "." and ".." as well, so four entries less two leaves the renamed file and
    // Other.mp4.
    QCOMPARE(QDir(m_folder).count() - 2, 2u); // nothing moved elsewhere, nothing replaced
    QCOMPARE(rowAt(0)->text(), result);
    QCOMPARE(list()->item(0)->data(Qt::UserRole).toString(), now);
    // The renamed entry keeps its place at the top of the store; renaming does not reorder the
    // history.
    QCOMPARE(storedPaths(), QStringList({ now, other }));
    QCOMPARE(HistoryFileUtils::savefileHistroy().first().fileName, result);
    if (now != path)
        QVERIFY(!QFileInfo::exists(path));
}

void TstRecordHistory::deleteMovesTheFileToTheTrash_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("trashUsable");
    // The ticked box means that the file goes to the trash as well as the entry; without it only
    // the entry goes.
    QTest::newRow("with the file") << true << true << true;
    QTest::newRow("entry only") << false << true << true;
    QTest::newRow("cancelled") << true << false << true;
    QTest::newRow("no trash") << true << true << false;
}

void TstRecordHistory::deleteMovesTheFileToTheTrash()
{
    QFETCH(bool, tick);
    QFETCH(bool, confirm);
    QFETCH(bool, trashUsable);

    const QString kept = addRecording(QStringLiteral("Kept.mp4"), HistoryFileType_Video);
    const QString path = addRecording(QStringLiteral("Video_a.mp4"), HistoryFileType_Video);
    buildDialog();
    answerWith([&](const RyModalRequest& request) {
        // Only the delete dialog has the tick box. The message shown when the trash fails passes
        // through here too and must not be searched for it.
        if (request.dialogClass == QLatin1String("DlgDeleteFile"))
            request.dialog->findChild<QCheckBox*>(QStringLiteral("chbDelete"))->setChecked(tick);
        return RyModalAnswer { confirm ? 1 : 0, {}, {} };
    });

    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Kept.mp4 is an ordinary file, so a folder such as Kept.mp4/data/Trash cannot be created and
    // the move has to fail.
    if (!trashUsable) // a trash folder that cannot be made, beneath a file
        qputenv("XDG_DATA_HOME", QFile::encodeName(kept + QStringLiteral("/data")));
    QTest::mouseClick(button(0, "btnRemove"), Qt::LeftButton);
    // Put back before the first check, because a failing QCOMPARE returns at once and would leave
    // the changed folder in place for later tests.
    qputenv("XDG_DATA_HOME", dataHome);

    QCOMPARE(m_asked.first().text, QStringLiteral("Are you sure to remove the history recordings from the list?"));
    if (!trashUsable) {
        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(
            m_asked.last().text, QStringLiteral("1 file(s) could not be moved to the trash and stay where they were."));
        // The entry leaves the history even though its file could not be moved; the file itself
        // stays in place with its content unchanged.
        QCOMPARE(storedPaths(), QStringList({ kept }));
        QCOMPARE(testfiles::readFile(path), QByteArray("Video_a.mp4"));
        return;
    }
    QCOMPARE(m_asked.size(), 1);
    if (!confirm) {
        QCOMPARE(shownNames(), QStringList({ "Video_a.mp4", "Kept.mp4" }));
        QCOMPARE(storedPaths(), QStringList({ path, kept }));
        QVERIFY(QFileInfo::exists(path));
        return;
    }
    QCOMPARE(shownNames(), QStringList({ "Kept.mp4" }));
    QCOMPARE(storedPaths(), QStringList({ kept }));
    // With the tick the file must be gone from the folder and found in the trash. Without it the
    // file stays, and the trash is expected to give empty content.
    QCOMPARE(QFileInfo::exists(path), !tick);
    QCOMPARE(
        testfiles::readFile(trashed(QStringLiteral("Video_a.mp4"))), tick ? QByteArray("Video_a.mp4") : QByteArray());
    QVERIFY(QFileInfo::exists(kept));
}

// Under a kind filter, "Remove all" takes what the user sees, never the files the filter hides.
void TstRecordHistory::removeAllTakesTheRowsShown()
{
    const QString video = addRecording(QStringLiteral("Video_a.mp4"), HistoryFileType_Video);
    addRecording(QStringLiteral("Audio_a.mp3"), HistoryFileType_Audio);
    addRecording(QStringLiteral("Audio_b.mp3"), HistoryFileType_Audio, true);
    buildDialog();
    auto* kind = m_dialog->findChild<QComboBox*>(QStringLiteral("cmbType"));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Audio")));
    // Accepts the dialog without touching its tick, which is on in a fresh store, so the files go
    // to the trash too.
    answerWith([](const RyModalRequest&) { return RyModalAnswer { 1, {}, {} }; });

    QTest::mouseClick(m_dialog->findChild<QPushButton*>(QStringLiteral("btnRemoveAll")), Qt::LeftButton);

    // One question covers all the rows. Audio_b.mp3 has no file to move, and its absence must not
    // raise a second message.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first().dialogClass, QStringLiteral("DlgDeleteFile"));
    QVERIFY(shownNames().isEmpty());
    // The video is hidden by the filter but still in the list, so one item is left while no name
    // is shown.
    QCOMPARE(list()->count(), 1);
    QCOMPARE(storedPaths(), QStringList({ video }));
    QVERIFY(QFileInfo::exists(video));
    QVERIFY(QFileInfo::exists(trashed(QStringLiteral("Audio_a.mp3"))));

    // With the filter off the remaining video is in view, and the same button now takes it as
    // well.
    kind->setCurrentIndex(kind->findText(QStringLiteral("Show all")));
    QTest::mouseClick(m_dialog->findChild<QPushButton*>(QStringLiteral("btnRemoveAll")), Qt::LeftButton);
    QCOMPARE(list()->count(), 0);
    QVERIFY(storedPaths().isEmpty());
    QVERIFY(QFileInfo::exists(trashed(QStringLiteral("Video_a.mp4"))));
}

// The texts are made again; the box goes on naming the kind the list shows, and filters once.
void TstRecordHistory::languageChangeKeepsTheKind()
{
    addRecording(QStringLiteral("Video_a.mp4"), HistoryFileType_Video);
    addRecording(QStringLiteral("Audio_a.mp3"), HistoryFileType_Audio);
    buildDialog();
    auto* kind = m_dialog->findChild<QComboBox*>(QStringLiteral("cmbType"));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Audio")));

    QEvent languageChange(QEvent::LanguageChange);
    // Sent straight to the dialog and handled before the call returns. No translator is installed
    // here, so the kinds keep their names and can still be found by text.
    QCoreApplication::sendEvent(m_dialog.get(), &languageChange);

    // Still four entries: the texts have to replace the old ones, not be added after them.
    QCOMPARE(kind->count(), 4);
    QCOMPARE(kind->currentText(), QStringLiteral("Audio"));
    QCOMPARE(shownNames(), QStringList({ "Audio_a.mp3" }));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Video")));
    QCOMPARE(shownNames(), QStringList({ "Video_a.mp4" }));
}

void TstRecordHistory::removeAllOnAnEmptyListAsksNothing()
{
    // init() left the store empty, so the list has no rows. A question would be recorded in
    // m_asked by the default answer.
    buildDialog();
    QTest::mouseClick(m_dialog->findChild<QPushButton*>(QStringLiteral("btnRemoveAll")), Qt::LeftButton);
    QVERIFY(m_asked.isEmpty());
}

void TstRecordHistory::deleteDialogRemembersItsTick()
{
    // These dialogs are never executed and their buttons are clicked directly, so no automatic
    // answer is wanted.
    RyModalAnswerer::clearAnswerer();
    const auto tickOf
        = [](DlgDeleteFile& dialog) { return dialog.findChild<QCheckBox*>(QStringLiteral("chbDelete"))->isChecked(); };
    {
        DlgDeleteFile dialog(nullptr);
        QVERIFY(tickOf(dialog)); // a fresh store deletes the files
        dialog.findChild<QCheckBox*>(QStringLiteral("chbDelete"))->setChecked(false);
        dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    }
    // Cancel must throw the changed tick away, so the stored choice is still to delete the files.
    QVERIFY(DlgDeleteFile::deletesLocalFile());
    {
        DlgDeleteFile dialog(nullptr);
        QVERIFY(tickOf(dialog));
        dialog.findChild<QCheckBox*>(QStringLiteral("chbDelete"))->setChecked(false);
        dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // OK saves the cleared tick, and the next dialog has to start from that saved value.
    QVERIFY(!DlgDeleteFile::deletesLocalFile());
    DlgDeleteFile dialog(nullptr);
    QVERIFY(!tickOf(dialog));
}

void TstRecordHistory::recordMoreClosesTheWindow()
{
    buildDialog();
    QTest::mouseClick(m_dialog->findChild<QPushButton*>(QStringLiteral("btnReRecord")), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    // Closing by this button counts as accepting, so the dialog's result differs from that of a
    // rejected one.
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
}

// Supplies main() with an application object and runs the class. The moc file has to be included
// at the end because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstRecordHistory)
#include "tst_recordhistory.moc"
