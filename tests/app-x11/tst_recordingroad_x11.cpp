#include "RoadTestSupport.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "app/SystemStatusBar.h"
#include "foundation/Utils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "library/DlgVideoClip.h"
#include "library/FfTimeSetting.h"
#include "library/HistoryFileListItemWidget.h"
#include "library/HistoryFileListWidget.h"
#include "recorder/VideoRecCtlWdg.h"
#include "screencast-audio/PulseTestTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Stop is offered from the fourth second; a little over five gives a recording of about five.
const int kRecordMs = 5600;
const int kSaveTimeoutMs = 60000;
// The first load of the media framework in a fresh home builds its registry: slow.
const int kPlayerReadyTimeoutMs = 20000;

} // namespace

// One recording of each kind through the real panel, engine, preview and output folder: started
// with the record button, stopped with the bar's Stop, saved from the preview.
class TstRecordingRoadX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void regionRecordingIsSavedWhole();
    void trimmedSaveHasTheTrimmedLength();
    void soundRecordingIsSaved();
    void timedRecordingStopsByItself();

private:
    void build();
    template <class T = QWidget> T* find(const char* name) const { return panelChild<T>(m_frame.get(), name); }
    void chooseRegion();
    // Records for kRecordMs from the record button and stops with the bar; previewStep runs
    // every 100 ms while the preview is open until it returns true.
    void recordAndPreview(std::function<bool(DlgVideoClip*)> previewStep);
    // The one file in the output folder, once the preview is gone.
    QString savedFile();
    void checkSavedEntry(const QString& file, const QString& prefix, const QString& suffix);

    QTemporaryDir m_work;
    // The first row of the recordings window that opened after the save.
    QString m_firstListed;
    std::unique_ptr<MainWindowBase> m_frame;
};

void TstRecordingRoadX11::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstRecordingRoadX11::init()
{
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    QFile::remove(RySettings::storePath());
    QDir(m_work.filePath(QStringLiteral("out"))).removeRecursively();
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_work.filePath(QStringLiteral("out")));
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);
    RySettings::setApplicationParam(QStringLiteral("VideoFormat"), int(RP_MP4));
    m_firstListed.clear();
    // A short temporary disk only warns: go on. The recordings window after a save goes back
    // with "Record more".
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.dialogClass == QLatin1String("RecordHistoryDlg")) {
            auto* list = request.dialog->findChild<HistoryFileListWidget*>();
            if (auto* row = qobject_cast<HistoryFileListItemWidget*>(list->itemWidget(list->item(0))))
                m_firstListed = row->text();
            return RyModalAnswer { int(QDialog::Accepted), QString(), {} };
        }
        if (request.kind != RyModalRequest::MessageBox)
            return std::nullopt;
        return RyModalAnswer { int(QDialogButtonBox::Cancel), QString(), {} };
    });
}

void TstRecordingRoadX11::cleanup()
{
    m_frame.reset();
    RyModalAnswerer::clearAnswerer();
}

void TstRecordingRoadX11::build()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TstRecordingRoadX11::chooseRegion()
{
    QTest::mouseClick(find("frmChoseVideo"), Qt::LeftButton);
    find<FfSwitchButton>("btnUseDisplay")->setBtnChecked(true);
    find<FfSwitchButton>("btnUseAudio")->setBtnChecked(false);
    find<FfSwitchButton>("btnUseMic")->setBtnChecked(false);
    find<QSpinBox>("editWidth")->setValue(640);
    find<QSpinBox>("editHeight")->setValue(360);
}

void TstRecordingRoadX11::recordAndPreview(std::function<bool(DlgVideoClip*)> previewStep)
{
    QTimer driver;
    driver.setInterval(100);
    connect(&driver, &QTimer::timeout, &driver, [&] {
        if (DlgVideoClip* preview = topLevel<DlgVideoClip>(); preview && previewStep(preview))
            driver.stop();
    });
    // The record button takes the click on its picture.
    QTest::mouseClick(find("frmGif")->findChild<QLabel*>(), Qt::LeftButton);
    // The recording starts half a second after the click, shows the bar and gives the status menu back.
    QTRY_VERIFY(SystemStatusBar::instance()->isActionEnable());
    VideoRecCtlWdg* bar = topLevel<VideoRecCtlWdg>();
    QVERIFY(bar);
    QTest::qWait(kRecordMs);
    // Stop is offered once the bar's count, which starts when the bar is on the screen and moves on
    // once a second, has reached 4 s: on a busy machine a moment after the wait.
    QWidget* stop = child(bar, "btnStop");
    QVERIFY(stop);
    QTRY_VERIFY(stop->isEnabled());
    QVERIFY(clickIfEnabled(stop));
    driver.start();
    // The preview runs inside this wait, driven by the timer, and ends with the saved file.
    QTRY_VERIFY_WITH_TIMEOUT(!driver.isActive() && !topLevel<DlgVideoClip>(), kSaveTimeoutMs);
}

QString TstRecordingRoadX11::savedFile()
{
    const QFileInfoList files = QDir(m_work.filePath(QStringLiteral("out"))).entryInfoList(QDir::Files);
    return files.size() == 1 ? files.first().filePath() : QString();
}

void TstRecordingRoadX11::checkSavedEntry(const QString& file, const QString& prefix, const QString& suffix)
{
    const QString name = QFileInfo(file).fileName();
    QVERIFY2(
        QRegularExpression(QStringLiteral("^%1\\d\\d-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.%2$").arg(prefix, suffix))
            .match(name)
            .hasMatch(),
        qPrintable(name));
    const QVariantList history = RySettings::applicationParam(QStringLiteral("Path/SavefilesHistroy")).toList();
    QVERIFY(!history.isEmpty());
    // Entries are name, path, kind, resolution, length and size.
    QCOMPARE(history.first().toStringList().value(1), file);
    QCOMPARE(m_firstListed, name);
    const QStringList leftovers
        = QDir(Utils::getRecorderTmpRoot()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(' '))));
}

void TstRecordingRoadX11::regionRecordingIsSavedWhole()
{
    build();
    chooseRegion();
    bool saved = false;
    recordAndPreview([&saved](DlgVideoClip* preview) {
        saved = clickIfEnabled(child(preview, "btnSave"));
        return saved;
    });
    const QString file = savedFile();
    QVERIFY2(!file.isEmpty(), "no single file in the output folder");
    checkSavedEntry(file, QStringLiteral("Video_"), QStringLiteral("mp4"));
    QCOMPARE(Utils::getVideoRect(file).size(), QSize(640, 360));
    const double durationS = Utils::getMediaDuration(file);
    QVERIFY2(qAbs(durationS - kRecordMs / 1000.0) < 1.0, qPrintable(QString::number(durationS)));
}

void TstRecordingRoadX11::trimmedSaveHasTheTrimmedLength()
{
    build();
    chooseRegion();
    enum Step { OpenTrimming, MoveBegin, AcceptTrim, Save };
    Step step = OpenTrimming;
    QElapsedTimer shown;
    double clipS = 0.0;
    recordAndPreview([&](DlgVideoClip* preview) {
        if (!shown.isValid())
            shown.start();
        QWidget* timeline = child(preview, "playerTimeline");
        switch (step) {
        case OpenTrimming:
            // The Clip button works once the player has loaded the recording.
            clickIfEnabled(child(preview, "btnClip"));
            if (child(preview, "playerTrimOk") && child(preview, "playerTrimOk")->isVisible())
                step = MoveBegin;
            else if (shown.elapsed() > kPlayerReadyTimeoutMs)
                return true;
            return false;
        case MoveBegin: {
            // The begin handle sits at the timeline's left end; it is let go at about a third.
            QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(4, timeline->height() / 2));
            QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(timeline->width() / 3, timeline->height() / 2));
            step = AcceptTrim;
            return false;
        }
        case AcceptTrim:
            clickIfEnabled(child(preview, "playerTrimOk"));
            step = Save;
            return false;
        case Save: {
            const QTime begin = child<QTimeEdit>(preview, "dteStart")->time();
            const QTime end = child<QTimeEdit>(preview, "dteEnd")->time();
            if (begin == QTime(0, 0))
                return false; // the trim's answer has not come back yet
            clipS = begin.msecsTo(end) / 1000.0;
            return clickIfEnabled(child(preview, "btnSave"));
        }
        }
        return false;
    });
    QVERIFY2(clipS > 0.0, "the trimming never opened or never came back");
    const QString file = savedFile();
    QVERIFY2(!file.isEmpty(), "no single file in the output folder");
    checkSavedEntry(file, QStringLiteral("Video_"), QStringLiteral("mp4"));
    const double durationS = Utils::getMediaDuration(file);
    QVERIFY2(qAbs(durationS - clipS) < 0.2, qPrintable(QStringLiteral("%1 vs %2").arg(durationS).arg(clipS)));
    QVERIFY(durationS < kRecordMs / 1000.0 - 1.0);
}

void TstRecordingRoadX11::soundRecordingIsSaved()
{
    build();
    QTest::mouseClick(find("frmChoseAudio"), Qt::LeftButton);
    find<FfSwitchButton>("btnUseAudio")->setBtnChecked(true);
    find<FfSwitchButton>("btnUseMic")->setBtnChecked(false);
    pulsetest::playTone(QStringLiteral("rec_sink"), 440, kRecordMs + 3000);
    recordAndPreview([](DlgVideoClip* preview) { return clickIfEnabled(child(preview, "btnSave")); });
    pulsetest::waitForTones();
    const QString file = savedFile();
    QVERIFY2(!file.isEmpty(), "no single file in the output folder");
    checkSavedEntry(file, QStringLiteral("Audio_"), QStringLiteral("mp3"));
    const double durationS = Utils::getMediaDuration(file);
    QVERIFY2(qAbs(durationS - kRecordMs / 1000.0) < 1.0, qPrintable(QString::number(durationS)));
}

void TstRecordingRoadX11::timedRecordingStopsByItself()
{
    const QTime length(0, 0, 5);
    build();
    chooseRegion();
    // The length is set in the menu under the strip's "(OFF)" button, for this recording only.
    QTimer::singleShot(500, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        auto* panel = menu->findChild<FfTimeSetting*>();
        QVERIFY(panel);
        QTest::mouseClick(child<QCheckBox>(panel, "cbRecordLenth"), Qt::LeftButton, {}, QPoint(5, 5));
        child<QTimeEdit>(panel, "timeEdit")->setTime(length);
        QVERIFY(child<QRadioButton>(panel, "rbtOnce")->isChecked());
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QVERIFY(clickIfEnabled(find("btnTimeDurationOff")));
    QVERIFY(find("btnTimeDuration")->isVisible());
    QVERIFY(!find("btnTimeDurationOff")->isVisible());

    QTest::mouseClick(find("frmGif")->findChild<QLabel*>(), Qt::LeftButton);
    QTRY_VERIFY(topLevel<VideoRecCtlWdg>());
    // No Stop: the length ends the recording, and a timed recording is saved without asking.
    QTRY_VERIFY_WITH_TIMEOUT(
        !topLevel<VideoRecCtlWdg>() && !topLevel<DlgVideoClip>() && !savedFile().isEmpty(), kSaveTimeoutMs);
    const double durationS = Utils::getMediaDuration(savedFile());
    QVERIFY2(qAbs(durationS - 5.0) < 1.0, qPrintable(QString::number(durationS)));
    // "Only for this time": the timer is off again, and so is the strip's pair.
    QCOMPARE(RySettings::applicationParam(QStringLiteral("TimerEnable")).toBool(), false);
    QTRY_VERIFY(find("btnTimeDurationOff")->isVisible());
    QVERIFY(!find("btnTimeDuration")->isVisible());
}

QTEST_MAIN(TstRecordingRoadX11)
#include "tst_recordingroad_x11.moc"
