/*
 * Records from an X11 screen and looks at pictures taken out of the written file, to see whether
 * the recorder's control bar and countdown end up in it. init() writes the same basic settings
 * into the shared RecordParameter before each test, and a test then changes only what it is about.
 * The bar tests go through recordWithBar(), which lets a VideoRecCtlWdg run the recording and
 * returns an empty path on failure; the countdown test drives the ScreenRecorder itself. Areas are
 * judged by their share of near colours, as encoding alters single pixels.
 */
#include "RecordingWorld.h"
#include "engine/ScreenCast.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/ShowPicture.h"
#include "recorder/VideoRecCtlWdg.h"
#include "support/RecordedPictures.h"
#include "support/ShownWindows.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QRect kRegion(0, 0, 640, 480);
bool nearColour(QRgb pixel, const QColor& colour)
{
    // A channel may differ by up to 39, so white takes in 216 to 255 and black 0 to 39.
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40
        && qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// The share of the rectangle's pixels near the colour.
double shareNear(const QImage& picture, const QRect& rect, const QColor& colour)
{
    int near = 0;
    int all = 0;
    // Every second pixel both ways is enough for a share: 60 x 60 pixels give 900 samples. The
    // rectangle must lie inside the picture, since nothing here clips it.
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            ++all;
            near += nearColour(picture.pixel(x, y), colour) ? 1 : 0;
        }
    }
    // An empty rectangle gives 0.0 instead of a division by zero, so a caller that expects a low
    // share has to rule out emptiness first.
    return all ? double(near) / all : 0.0;
}
} // namespace

class TstControlBarX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void barCountsAndStopsTheRecording();
    void barIsLeftOutWhenAsked_data();
    void barIsLeftOutWhenAsked();
    void countdownPictureShowsAndStaysOutOfTheFile();

private:
    // Records the region with a bar inside it until its Stop button is clicked after stopAfterMs.
    QString recordWithBar(int stopAfterMs, QRect* barArea);

    QTemporaryDir m_work;
};

void TstControlBarX11::initTestCase()
{
    QVERIFY(m_work.isValid());
    QVERIFY(openRecordingWorld(m_work));
}

void TstControlBarX11::cleanupTestCase()
{
    closeRecordingWorld();
}

void TstControlBarX11::init()
{
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setVideoEnable(true);
    parameters->setVideoRect(kRegion);
    parameters->setVideoOpt(30, RP_H264, RP_Quality_Middle);
    parameters->setUsedVideoFmt(RP_MP4);
    parameters->setMicEnable(false);
    parameters->setSysAudioEnable(false);
    parameters->setShowBoundary(false);
}

QString TstControlBarX11::recordWithBar(int stopAfterMs, QRect* barArea)
{
    QSignalSpy stopped(SignalsTransfer::instance(), &SignalsTransfer::dealRecordStopUI);
    ScreenRecorder* recorder = ScreenRecorder::instance();
    if (!recorder->checkTempfilePath(nullptr))
        return QString();
    VideoRecCtlWdg bar;
    if (!bar.initRecord())
        return QString();
    const QString path = recorder->getTmpFilePath();
    bar.move(100, 200);
    bar.show();
    if (!QTest::qWaitForWindowExposed(&bar))
        return QString();
    // Where the window manager put it.
    if (!xserver::waitUntilReachable(&bar))
        return QString();
    *barArea = bar.geometry();
    // The area was read after the window manager placed the bar, and nothing here moves it later,
    // so it holds for the recorded pictures too.
    bar.start();

    QLabel* length = bar.findChild<QLabel*>(QStringLiteral("lblLength"));
    auto* stop = bar.findChild<QAbstractButton*>(QStringLiteral("btnStop"));
    QTest::qWait(stopAfterMs);
    // The real one-second tick counts the time and offers Stop from the fourth second; on a loaded
    // machine the tick comes late.
    const auto fourthSecond = [&] { return length->text() >= QStringLiteral("00:00:04") && stop->isEnabled(); };
    // Comparing the texts compares the times as long as each field keeps two digits: "00:00:10"
    // sorts after "00:00:04". If the condition already holds, this returns at once.
    if (!QTest::qWaitFor(fourthSecond, xserver::kTimeoutMs)) {
        qWarning("after %d ms the bar shows %s", stopAfterMs, qPrintable(length->text()));
        return QString();
    }
    QTest::mouseClick(stop, Qt::LeftButton);
    // No wait follows the click: the stop signal must have come exactly once, and the recording
    // flag be cleared, by the time mouseClick() returns.
    if (stopped.count() != 1 || RecordParameter::instance()->m_bRecording)
        return QString();
    return path;
}

void TstControlBarX11::barCountsAndStopsTheRecording()
{
    QRect barArea;
    const QString path = recordWithBar(4600, &barArea);
    QVERIFY(!path.isEmpty());
    const QImage last = pictureAt(path, 4.0);
    QCOMPARE(last.size(), kRegion.size());
}

void TstControlBarX11::barIsLeftOutWhenAsked_data()
{
    // The second row is the control: it shows that the bar does get recorded at this place, so
    // black in the first row means it was left out.
    QTest::addColumn<bool>("leftOut");
    QTest::newRow("left out") << true;
    QTest::newRow("recorded") << false;
}

void TstControlBarX11::barIsLeftOutWhenAsked()
{
    QFETCH(bool, leftOut);
    RecordParameter::instance()->setExcludeFloatBar(leftOut);
    QRect barArea;
    const QString path = recordWithBar(4200, &barArea);
    QVERIFY(!path.isEmpty());
    const QImage picture = pictureAt(path, 3.0);
    QVERIFY(!picture.isNull());
    // The bar over the empty (black) screen, or the black that keeps it out.
    const QRect inside = barArea & QRect(QPoint(0, 0), picture.size());
    // Screen and picture coordinates agree because the region starts at (0, 0). A bar at x = 100
    // that is wider than 540 pixels is cut at the picture's last column, 639.
    QVERIFY(!inside.isEmpty());
    const double black = shareNear(picture, inside, Qt::black);
    if (leftOut)
        QVERIFY2(black > 0.95, qPrintable(QString::number(black)));
    else
        QVERIFY2(black < 0.5, qPrintable(QString::number(black)));
}

void TstControlBarX11::countdownPictureShowsAndStaysOutOfTheFile()
{
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->checkTempfilePath(nullptr));
    // The whole display: the countdown shows in its middle.
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    RecordParameter::instance()->setVideoRect(display);
    QVERIFY(recorder->recordVideo());
    const QString path = recorder->getTmpFilePath();

    ShowPicture countdown;
    QSignalSpy ended(&countdown, &ShowPicture::showPicEnd);
    countdown.start();
    // On a 1920 x 1080 display the centre is (959, 539), so this covers (929, 509) to (988, 568).
    const QRect middle(display.center() - QPoint(30, 30), QSize(60, 60));
    // The pictures are white figures on a dark disc, on the screen before the countdown ends.
    bool shown = false;
    // The wait also stops when the countdown ends, so a countdown without pictures leaves shown
    // false and fails below with its own message.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            shown = shareNear(screen, middle, Qt::white) > 0.1;
            return shown || !ended.isEmpty();
        },
        xserver::kTimeoutMs));
    QVERIFY2(shown, "no countdown picture on the screen");
    // wait() needs a signal that arrives during the call; one already in the list does not count.
    QVERIFY(ended.wait(xserver::kTimeoutMs));

    // A fresh X server starts with the pointer in the middle: move it away, and let the last
    // countdown picture leave the screen, before the first recorded picture.
    const QPoint corner = display.bottomRight() - QPoint(10, 10);
    QCursor::setPos(corner);
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), corner, xserver::kTimeoutMs);
    // Not one sample may stay near white, because the check of the recorded picture asks for
    // exactly 0.0 as well.
    QTRY_VERIFY_WITH_TIMEOUT(
        shareNear(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), middle, Qt::white) == 0.0,
        xserver::kTimeoutMs);
    recorder->start();
    QTest::qWait(1500);
    recorder->stop();
    const QImage recorded = pictureAt(path, 0.0);
    QCOMPARE(recorded.size(), display.size());
    QCOMPARE(shareNear(recorded, middle, Qt::white), 0.0);
}

QTEST_MAIN(TstControlBarX11)
#include "tst_controlbar_x11.moc"
