// The webcam options dialog over the fake engine: its lists, what OK and closing keep, its photos,
// and that choosing a camera leaves a webcam window's camera alone.

#include "recorder/RecorderTestSupport.h"

#include "capture/CameraManager.h"
#include "capture/DlgWebcamOptions.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {
// Photo names are built from the clock, down to the second, so a fixed moment makes them
// predictable: this one gives "Snapshot_26-03-01_10-00-00".
const QDateTime kMorning(QDate(2026, 3, 1), QTime(10, 0, 0));

// Searches the whole widget tree under parent, not just its direct children. findChild returns
// null when the name or the type does not match, and the tests use the result unchecked, so a
// widget renamed in the dialog must be renamed here too.
template <class Widget = QWidget> Widget* child(QWidget* parent, const char* name)
{
    return parent->findChild<Widget*>(QString::fromLatin1(name));
}
} // namespace

class TstDlgWebcamOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsStartFromTheModel_data();
    void listsStartFromTheModel();
    void closingAsksOnlyAboutChanges_data();
    void closingAsksOnlyAboutChanges();
    void okKeepsTheChoicesButNotTheWindowPlace();
    void cameraChoiceLeavesAnOpenCameraAlone();
    void photosInOneSecondAreNumbered();

private:
    QTemporaryDir m_work;
    // The modal questions raised since init(), in order. An empty list means that no box was
    // shown.
    QList<RyModalRequest> m_asked;
    // Read when a box is raised, not when the answerer is installed, so a test may set it at any
    // point before the action that asks.
    int m_boxAnswer = 0;
};

void TstDlgWebcamOptions::initTestCase()
{
    QVERIFY(m_work.isValid());
}

void TstDlgWebcamOptions::init()
{
    resetRecorderWorld(m_work);
    // The manager outlives a single test. It is released here and again in cleanup(), so that a
    // camera opened by one test does not carry over into the next.
    CameraManager::release();
    m_asked.clear();
    m_boxAnswer = int(QDialogButtonBox::Cancel);
    // Plays the user: a modal request is logged and answered at once, with no one needed to press
    // a button. The lambda keeps a pointer to this object, which lives for the whole run.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked.append(request);
        RyModalAnswer answer;
        answer.result = m_boxAnswer;
        return answer;
    });
    FakeEngine& engine = FakeEngine::instance();
    // With a single camera, row 0 is the one valid choice, and a stored index of 3 points past the
    // end of the list.
    engine.setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    // Photos go into the temporary directory and are removed along with it.
    RySettings::setApplicationParam(QStringLiteral("Path/ScreenshotsFolder"), m_work.filePath(QStringLiteral("shots")));
}

void TstDlgWebcamOptions::cleanup()
{
    // The fixed time is shared by the whole program; left set, it would freeze the clock for the
    // tests that follow.
    Clock::setFixedNow(std::nullopt);
    CameraManager::release();
    resetRecorderWorld(m_work);
}

void TstDlgWebcamOptions::listsStartFromTheModel_data()
{
    QTest::addColumn<int>("storedCamera");
    QTest::addColumn<int>("storedPosition");
    QTest::addColumn<int>("cameraRow");
    QTest::addColumn<int>("positionRow");
    QTest::newRow("stored") << 0 << int(RP_Pos_BottomRight) << 0 << 4;
    QTest::newRow("camera gone, top-left") << 3 << int(RP_Pos_TopLeft) << 0 << 0;
}

void TstDlgWebcamOptions::listsStartFromTheModel()
{
    QFETCH(int, storedCamera);
    QFETCH(int, storedPosition);
    QFETCH(int, cameraRow);
    QFETCH(int, positionRow);
    RecordParameter* parameters = RecordParameter::instance();
    // The model is filled before the dialog is built, because the dialog takes its starting rows
    // from it.
    parameters->setCameraIndex(storedCamera);
    parameters->setCameraDefaultPos(RP_DefalutPos(storedPosition));
    DlgWebcamOptions dialog(nullptr);
    dialog.show();
    QCOMPARE(child<QComboBox>(&dialog, "cmbWebcam")->currentIndex(), cameraRow);
    QCOMPARE(child<QComboBox>(&dialog, "cmbWebcam")->currentText(), QStringLiteral("Front camera"));
    // The fallback reaches the model as well: in the second data row the stored 3 has become 0 by
    // now, without OK being pressed.
    QCOMPARE(parameters->getCameraIndex(), 0);
    auto* positions = child<QComboBox>(&dialog, "cmbPos");
    QCOMPARE(positions->currentIndex(), positionRow);
    QCOMPARE(positions->count(), 5);
    // The data of a position row equals its row number. That is why other tests here can pass a
    // position value straight to setCurrentIndex().
    QCOMPARE(positions->itemData(3), QVariant(3));
    // The engine offers no resolution presets.
    QCOMPARE(child<QComboBox>(&dialog, "cmbResolution")->count(), 0);
}

void TstDlgWebcamOptions::closingAsksOnlyAboutChanges_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("storedPosition");
    QTest::addColumn<bool>("stillOpen");
    // No box appears in this case, so the 0 is never handed out as an answer.
    QTest::newRow("unchanged") << false << 0 << int(RP_Pos_TopRight) << false;
    QTest::newRow("changed, Yes") << true << int(QDialogButtonBox::Yes) << int(RP_Pos_BottomLeft) << false;
    QTest::newRow("changed, No") << true << int(QDialogButtonBox::No) << int(RP_Pos_TopRight) << false;
    // Cancel calls off the closing itself: the dialog stays up and the model still holds the old
    // corner.
    QTest::newRow("changed, Cancel") << true << int(QDialogButtonBox::Cancel) << int(RP_Pos_TopRight) << true;
}

void TstDlgWebcamOptions::closingAsksOnlyAboutChanges()
{
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(int, storedPosition);
    QFETCH(bool, stillOpen);
    RecordParameter::instance()->setCameraDefaultPos(RP_Pos_TopRight);
    DlgWebcamOptions dialog(nullptr);
    dialog.show();
    if (changed)
        child<QComboBox>(&dialog, "cmbPos")->setCurrentIndex(RP_Pos_BottomLeft);
    // The question is raised and answered inside click(), so the answer has to be in place first.
    m_boxAnswer = answer;
    child<QAbstractButton>(&dialog, "btnCancel")->click();
    QCOMPARE(m_asked.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(m_asked.first().title, QStringLiteral("Preferences"));
        QCOMPARE(m_asked.first().text,
            QStringLiteral("You have changed some settings. Do you want to save the changes before exiting?"));
    }
    QCOMPARE(dialog.isVisible(), stillOpen);
    QCOMPARE(int(RecordParameter::instance()->getCameraDefaultPos()), storedPosition);
}

void TstDlgWebcamOptions::okKeepsTheChoicesButNotTheWindowPlace()
{
    RySettings::setApplicationParam(QStringLiteral("CameraPos"), QPoint(300, 200));
    DlgWebcamOptions dialog(nullptr);
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QComboBox>(&dialog, "cmbPos")->setCurrentIndex(RP_Pos_Center);
    child<QAbstractButton>(&dialog, "btnOK")->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(RecordParameter::instance()->getCameraDefaultPos(), RP_Pos_Center);
    // The key holds where the webcam window stands; a corner number would throw it into a corner.
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CameraPos")).toPoint(), QPoint(300, 200));
    QVERIFY(m_asked.isEmpty());
}

void TstDlgWebcamOptions::cameraChoiceLeavesAnOpenCameraAlone()
{
    QWidget view;
    QVERIFY(CameraManager::instance()->openCamera(&view, true));
    DlgWebcamOptions dialog(nullptr);
    dialog.show();
    // The list has no second camera to switch to, so the slot is called directly to run the
    // handling of a changed choice.
    dialog.onChangeDevice();
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CCameraObject::release")), 0);
    QVERIFY(CameraManager::instance()->isCameraRunning());
}

void TstDlgWebcamOptions::photosInOneSecondAreNumbered()
{
    QWidget view;
    QVERIFY(CameraManager::instance()->openCamera(&view, true));
    // The photo's history entry takes its resolution from this size, written as width*height.
    FakeEngine::instance().setResult(QStringLiteral("CCameraObject::videoSize"), QSize(1280, 720));
    DlgWebcamOptions dialog(nullptr);
    dialog.show();
    QSignalSpy added(SignalsTransfer::instance(), &SignalsTransfer::onAddHistoryFile);
    // Both clicks must fall in the same second to collide. On a running clock the second photo
    // could get a later name of its own, without the "(1)".
    Clock::setFixedNow(kMorning);
    child<QAbstractButton>(&dialog, "btnTakePhoto")->click();
    child<QAbstractButton>(&dialog, "btnTakePhoto")->click();
    QCOMPARE(added.count(), 2);
    // The signal carries the history entry as its first argument, so the spy's row is unpacked
    // from position 0.
    const auto first = added.at(0).value(0).value<HistoryFileUtils::HistoryFile>();
    const auto second = added.at(1).value(0).value<HistoryFileUtils::HistoryFile>();
    QCOMPARE(QFileInfo(first.filePath).fileName(), QStringLiteral("Snapshot_26-03-01_10-00-00.jpg"));
    QCOMPARE(QFileInfo(second.filePath).fileName(), QStringLiteral("Snapshot_26-03-01_10-00-00(1).jpg"));
    QCOMPARE(first.resolution, QStringLiteral("1280*720"));
    // Both files must be on disk: different names alone would not show that each click wrote its
    // own picture.
    QVERIFY(QFileInfo::exists(first.filePath));
    QVERIFY(QFileInfo::exists(second.filePath));
}

QTEST_MAIN(TstDlgWebcamOptions)
#include "tst_dlgwebcamoptions.moc"
