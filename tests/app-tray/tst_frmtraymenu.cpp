/*
 * Drives the widget shown inside the tray menu without the tray item around it, and checks its two
 * faces, idle and recording. Each test gets a fresh, visible frame, puts it into a state through
 * its setters, then finds the child widgets by object name and reads their text, visibility,
 * enabled state or painted pixels. The object names are therefore part of what the tests rely on.
 * The last test goes the other way: it clicks a child and watches which signal the frame sends.
 */
#include "app/FrmTrayMenu.h"
#include "foundation/widgets/FfButtonGifBg.h"
#include "platform/framework/RyResourceMgr.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// The skin's stroke colour of the enabled line pictures.
const QColor kEnabledStroke(0x4a, 0x52, 0x63);

// How many pixels of the picture are close to the colour.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The distance is the sum of the three channel differences, so slightly blended line
            // edges still count. Against the stroke colour (74, 82, 99) a pixel (80, 90, 105) is 6
            // + 8 + 6 = 20 away and counts, while (84, 92, 109) is exactly 30 away and does not.
            // Transparency is ignored.
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 30)
                ++count;
        }
    }
    return count;
}
} // namespace

class TstFrmTrayMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordingFaceStartsUnpaused();
    void pausedFace_data();
    void pausedFace();
    void normalFaceClearsTheLabels();
    void otherGroupGreysHomeAndSetting();
    void startButtonDisabledTogetherWithCaption();
    void buttonsEmitTheirSignals_data();
    void buttonsEmitTheirSignals();

private:
    // Searches the whole tree below the frame and gives null when name or type does not match; the
    // callers use the result unchecked, so a renamed child stops the test hard.
    template <typename T> T* part(const char* name) { return m_frame->findChild<T*>(QLatin1String(name)); }
    QString page(const char* stack) { return part<QStackedWidget>(stack)->currentWidget()->objectName(); }

    std::unique_ptr<FrmTrayMenu> m_frame;
};

void TstFrmTrayMenu::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstFrmTrayMenu::init()
{
    m_frame = std::make_unique<FrmTrayMenu>();
    // Children report isVisible() as false until their window is shown, so the visibility checks
    // depend on this call.
    m_frame->show();
}

void TstFrmTrayMenu::cleanup()
{
    m_frame.reset();
}

void TstFrmTrayMenu::recordingFaceStartsUnpaused()
{
    m_frame->initRecording();
    m_frame->initPasuing(true);
    // The second call has to undo the pause left by the one before it: a new recording must not
    // open with the Resume button and the status of the last one.
    m_frame->initRecording();
    QCOMPARE(page("stackedWidget"), QStringLiteral("pageRecording"));
    QCOMPARE(page("stackedWidget_2"), QStringLiteral("pageRec"));
    QCOMPARE(part<QLabel>("lblStatus")->text(), QStringLiteral("Recording..."));
    QVERIFY(part<QToolButton>("btnPause")->isVisible());
    QVERIFY(!part<QToolButton>("btnResume")->isVisible());
}

void TstFrmTrayMenu::pausedFace_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("status");
    QTest::newRow("paused") << true << "Paused";
    QTest::newRow("running") << false << "Recording...";
}

void TstFrmTrayMenu::pausedFace()
{
    QFETCH(bool, paused);
    QFETCH(QString, status);
    m_frame->initRecording();
    // Pause and Resume exclude each other: with paused true, Resume is visible and Pause hidden,
    // and with false the reverse.
    m_frame->initPasuing(paused);
    QCOMPARE(part<QLabel>("lblStatus")->text(), status);
    QCOMPARE(part<QToolButton>("btnResume")->isVisible(), paused);
    QCOMPARE(part<QToolButton>("btnPause")->isVisible(), !paused);
}

void TstFrmTrayMenu::normalFaceClearsTheLabels()
{
    m_frame->initRecording();
    m_frame->setRecordInfo(QStringLiteral("00:00:12"), QStringLiteral("4.1 MB"));
    m_frame->initNormal();
    QCOMPARE(page("stackedWidget"), QStringLiteral("pageNormal"));
    QCOMPARE(page("stackedWidget_2"), QStringLiteral("pageHome"));
    QCOMPARE(part<QLabel>("label")->text(), QStringLiteral("Start Recording"));
    for (const char* name : { "lblStatus", "lblDuration", "lblSize" })
        QVERIFY2(part<QLabel>(name)->text().isEmpty(), name);

    // Time and size arriving while idle fill the hidden labels unchanged.
    m_frame->setRecordInfo(QStringLiteral("00:00:13"), QStringLiteral("4.2 MB"));
    // Both labels sit on a page that is not current now, yet text() reads them all the same.
    QCOMPARE(part<QLabel>("lblDuration")->text(), QStringLiteral("00:00:13"));
    QCOMPARE(part<QLabel>("lblSize")->text(), QStringLiteral("4.2 MB"));
}

void TstFrmTrayMenu::otherGroupGreysHomeAndSetting()
{
    m_frame->initNormal();
    m_frame->setHomeEnable(true);
    // Proves first that the enabled picture contains the stroke colour. Otherwise the count of 0
    // expected below would also hold for a picture that never had it.
    QVERIFY(pixelsNear(part<QToolButton>("btnHome")->grab().toImage(), kEnabledStroke) > 0);

    m_frame->setOtherEnable(false);
    for (const char* name : { "btnHome", "btnSetting" }) {
        auto* button = part<QToolButton>(name);
        QVERIFY2(!button->isEnabled(), name);
        QVERIFY2(pixelsNear(button->grab().toImage(), kEnabledStroke) == 0, name);
    }
    QVERIFY(part<QToolButton>("btnSnapshot")->isEnabled());
}

void TstFrmTrayMenu::startButtonDisabledTogetherWithCaption()
{
    auto* start = part<FfButtonGifBg>("recGif");
    const QString enabledPicture = start->normalIcon();
    QVERIFY(!enabledPicture.isEmpty());

    m_frame->setRecEnable(false);
    QVERIFY(!start->isEnabled());
    QVERIFY(!part<QLabel>("label")->isEnabled());
    // Compares picture names, not pixels: the disabled name must differ from the one noted at the
    // start, and enabling again must bring exactly that one back.
    QVERIFY2(start->normalIcon() != enabledPicture, "the skin's disabled picture");

    m_frame->setRecEnable(true);
    QCOMPARE(start->normalIcon(), enabledPicture);
}

void TstFrmTrayMenu::buttonsEmitTheirSignals_data()
{
    QTest::addColumn<bool>("recordingFace");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("start") << false << "recGif" << QByteArray("sigStartOrStop()");
    // The names are written as plain signatures, without the code character that SIGNAL() puts in
    // front, because that is the form QSignalSpy::signal() returns.
    QTest::newRow("caption is no button") << false << "label" << QByteArray();
    QTest::newRow("screen capture") << false << "btnSnapshot" << QByteArray("sigSnap()");
    QTest::newRow("home") << false << "btnHome" << QByteArray("sigHome()");
    QTest::newRow("setting") << false << "btnSetting" << QByteArray("sigSetting()");
    QTest::newRow("stop") << true << "btnStop" << QByteArray("sigStartOrStop()");
    QTest::newRow("pause") << true << "btnPause" << QByteArray("sigPauseOrResume()");
    QTest::newRow("resume") << true << "btnResume" << QByteArray("sigPauseOrResume()");
    QTest::newRow("screen capture, recording") << true << "btnSnapshot_2" << QByteArray("sigSnap()");
}

void TstFrmTrayMenu::buttonsEmitTheirSignals()
{
    QFETCH(bool, recordingFace);
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);
    if (recordingFace) {
        m_frame->initRecording();
        // Of Pause and Resume just one is visible at a time, so the frame is paused for the row
        // that clicks Resume and left running for the others.
        m_frame->initPasuing(button == QLatin1String("btnResume"));
    } else {
        m_frame->initNormal();
        m_frame->setHomeEnable(true);
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* each : { SIGNAL(sigSnap()), SIGNAL(sigStartOrStop()), SIGNAL(sigPauseOrResume()),
             SIGNAL(sigSetting()), SIGNAL(sigHome()) })
        spies.push_back(std::make_unique<QSignalSpy>(m_frame.get(), each));

    QWidget* target = m_frame->findChild<QWidget*>(button);
    QVERIFY(target && target->isVisible());
    // mouseClick() delivers the event to exactly the widget it is given, without looking for a
    // child under the pointer, so the click goes to the label inside the picture button.
    if (auto* start = qobject_cast<FfButtonGifBg*>(target))
        target = start->findChild<QLabel*>();
    QTest::mouseClick(target, Qt::LeftButton);

    // Checks the silent signals too: the expected one must arrive once and the other four not at
    // all. The caption row has an empty signature, which equals none of the five, so all counts
    // must be 0.
    for (const auto& spy : spies)
        QCOMPARE(spy->count(), spy->signal() == signal ? 1 : 0);
}

QTEST_MAIN(TstFrmTrayMenu)
#include "tst_frmtraymenu.moc"
