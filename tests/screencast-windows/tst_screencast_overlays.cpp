/*
 * Plays real pointer and keyboard input, sent by xdotool, against the engine's on-screen overlays:
 * the crop box, the frame of a movable recording and the capture selection. The overlays report
 * through callbacks to small recorder structs, which keep a list of event names and the last
 * rectangles, and the tests compare both with exact values. A test waits until the overlay is
 * exposed before it sends input, because the X server hands the input to whatever window is there
 * at that moment. After the input it waits again, since the overlay handles it only when the event
 * loop runs. The engine is initialised once for the whole class, and the overlays go when their
 * owning object is released or closed.
 */
#include "RectPrinting.h"
#include "XTestWindow.h"
#include "engine/ScreenCast.h"
#include "region/MovableRegionRecording.h"
#include "region/RecordingRegion.h"
#include "region/RegionFrame.h"
#include "support/CaptureEvents.h"
#include "support/ShownWindows.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the real pointer and keyboard through the X server's test extension.
void xdotool(const QStringList& arguments)
{
    // Blocks until xdotool has ended, and the Qt event loop stands still meanwhile. Overlays of
    // this process therefore react afterwards, inside the QTRY macros of the caller. A failure is
    // recorded for the running test but returns from this helper alone.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// Presses the left button at from, passes through the given points and releases at the last one.
// The steps form one xdotool command with 50 ms between them, so the button stays down for the
// whole path.
void drag(const QPoint& from, const QVector<QPoint>& through)
{
    QStringList arguments { "mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1" };
    for (const QPoint& point : through)
        arguments << "sleep"
                  << "0.05"
                  << "mousemove" << QString::number(point.x()) << QString::number(point.y());
    arguments << "sleep"
              << "0.05"
              << "mouseup"
              << "1";
    xdotool(arguments);
}

// Runs of rectangle changes collapse into a single "changed", because how many motion events
// arrive during a drag is not fixed. This lets a test compare the whole list, while last still
// holds the newest rectangle.
struct CropEvents final : CScreenCropCallback {
    void OnBeginDrag() override { events << "begin"; }
    void OnEndDrag() override { events << "end"; }
    void OnScreenRectChanged(CRect rect) override
    {
        if (events.isEmpty() || events.last() != "changed")
            events << "changed";
        last = rect;
    }
    QStringList events;
    CRect last;
};

// What the frame of a movable recording tells its listener.
struct MoveEvents {
    // The three callbacks stand for begin, a new capture rectangle and end, in that order. They
    // capture this, so the struct must stay where it is and outlive the region; the tests declare
    // it before the region for that reason.
    screencast::RecordingRegion::Listener listener()
    {
        return { [this] { events << "begin"; }, [this](const CRect& rect) { captures.append(rect); },
            [this](const CRect& rect) {
                events << "end";
                ended = rect;
            } };
    }
    QStringList events;
    CRect ended;
    QVector<CRect> captures;
};

// Errors go into the same list as the drags, so an unexpected one makes the exact comparison of
// the events fail. The hooks run last in their callbacks, when the event and its rectangle are
// already stored, so a hook may release the recorder.
struct RecordingEvents final : CRecoderCallback {
    void OnError(SRErrorCode code) override { events << QStringLiteral("error %1").arg(code); }
    void OnRecordingRegionBeginDrag() override
    {
        events << "begin";
        if (onBegin)
            onBegin();
    }
    void OnRecordingRegionEndDrag(CRect rect) override
    {
        events << "end";
        ended = rect;
        if (onEnd)
            onEnd();
    }
    QStringList events;
    CRect ended;
    // What the program does inside the callback, as a directly connected slot would.
    std::function<void()> onBegin;
    std::function<void()> onEnd;
};

// Starts a recording of a 320 by 240 area at 300,300 whose region the user can drag. The result is
// null when the engine refuses it. The recorder keeps reporting to events, so events must outlive
// it.
CBasePtr<CScreenRecoderObject> startMovableRecording(RecordingEvents& events, const QString& path)
{
    VideoOpt video;
    video.capture = CRect { 300, 300, 620, 540 };
    video.frameRate = 15;
    video.codec = RP_H264;
    video.quality = RP_Quality_Middle;
    MouseOpt mouse;
    mouse.mouseMethod = MouseMethod_Fixed;
    mouse.movableRegion = 1;
    CBasePtr<CScreenRecoderObject> recorder
        = scVideoRecord(&events, OutputVideo_MP4, path, video, AudioOpt(), mouse, false, WindowListOption_None);
    if (recorder)
        recorder->start();
    return recorder;
}

CRect recordedArea(const CBasePtr<CScreenRecoderObject>& recorder)
{
    // The cast is not checked at run time: pass a non-null recorder that was made with
    // movableRegion set, as startMovableRecording does.
    return static_cast<screencast::MovableRegionRecording*>(recorder.get())->recordedArea();
}

} // namespace

class TestOverlays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(scInitialize(nullptr), 0);
        UseDisplay(0);
    }

    void cleanupTestCase() { scUninitialize(); }

    void regionBoxReportsResizeAndMoveAndLetsClicksThrough()
    {
        QPushButton below(QStringLiteral("below"));
        below.setWindowFlags(Qt::FramelessWindowHint);
        below.setGeometry(350, 250, 100, 60);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        // Counts clicks that reach the button, which shows later whether the inside of the box
        // lets the pointer through.
        QSignalSpy clicked(&below, &QPushButton::clicked);

        CropEvents events;
        CBasePtr<CScreenCropBoxObject> box
            = scShowScreenCropBox(&events, CRect { 200, 150, 600, 450 }, false, 400, 300);
        QVERIFY(box);
        QTRY_VERIFY(shownTopLevel("Region"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Region")));

        // The bottom-right handle sits just outside the region's corner.
        drag({ 598, 448 }, { { 650, 500 }, { 700, 520 } });
        QTRY_COMPARE(events.events, (QStringList { "begin", "changed", "end" }));
        // The grab point 598,448 lies two pixels short of the corner and the box keeps that
        // offset. The pointer travels 102 by 72, so the corner goes from 600,450 to 702,522 and
        // not to the pointer's own 700,520.
        QCOMPARE(events.last, (CRect { 200, 150, 702, 522 }));

        // The band above the region moves it whole.
        events.events.clear();
        drag({ 300, 147 }, { { 320, 160 }, { 350, 177 } });
        QTRY_COMPARE(events.events, (QStringList { "begin", "changed", "end" }));
        // The pointer went 50 right and 30 down, and all four edges moved by as much: 200,150
        // became 250,180 and 702,522 became 752,552.
        QCOMPARE(events.last, (CRect { 250, 180, 752, 552 }));

        // Inside the region the window below takes the click.
        xdotool({ "mousemove", "400", "280", "click", "1" });
        QTRY_COMPARE(clicked.count(), 1);

        // The program moves the box; dragging goes on from there.
        box->setRect(CRect { 100, 100, 300, 300 });
        // The window is four pixels larger than the region on each side: 100 - 4 = 96 for the
        // position and 200 + 2 * 4 = 208 for the size.
        QTRY_COMPARE(shownTopLevel("Region")->geometry(), QRect(96, 96, 208, 208));
        box = nullptr;
        QTRY_VERIFY(!shownTopLevel("Region"));
    }

    void regionBoxKeepsTheRatioAndStaysOnTheDisplay()
    {
        CropEvents events;
        CBasePtr<CScreenCropBoxObject> box
            = scShowScreenCropBox(&events, CRect { 1500, 600, 1820, 780 }, true, 320, 180);
        QTRY_VERIFY(shownTopLevel("Region"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Region")));
        // The right edge's handle, pulled past the display's right edge.
        drag({ 1819, 690 }, { { 1900, 690 }, { 1915, 690 } });
        QTRY_VERIFY(events.events.contains("end"));
        const double widthPx = events.last.right - events.last.left;
        const double heightPx = events.last.bottom - events.last.top;
        QVERIFY2(events.last.right <= 1920, "the box stays on the display");
        QVERIFY(widthPx > 320);
        // The box starts at 320 by 180, which is 16:9. The tolerance leaves room for whole pixels:
        // a box 416 wide and 235 high instead of 234 is off by about 0.008.
        QVERIFY(qAbs(widthPx / heightPx - 16.0 / 9.0) < 0.02);
    }

    void recordingRegionMovesTheCaptureAndStaysOutOfIt()
    {
        QWidget background;
        background.setWindowFlags(Qt::FramelessWindowHint);
        background.setStyleSheet(QStringLiteral("background: rgb(0, 200, 0)"));
        background.setGeometry(200, 200, 700, 500);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));

        MoveEvents events;
        screencast::RecordingRegion region(CRect { 300, 300, 600, 500 }, true, events.listener());
        QTRY_VERIFY(shownTopLevel("Region"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Region")));

        // Nothing of the frame inside the captured area, its band right outside it.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        // Right and bottom are exclusive, so 300,300 and 599,499 are the first and last captured
        // pixels. A frame drawn one pixel too far inwards would show at these places and end up in
        // the recording.
        for (const QPoint& inside : { QPoint(300, 300), QPoint(599, 499), QPoint(450, 300) })
            QCOMPARE(screen.pixelColor(inside), QColor(0, 200, 0));
        QVERIFY(screen.pixelColor(QPoint(450, 298)) != QColor(0, 200, 0));

        drag({ 450, 298 }, { { 470, 310 }, { 490, 318 } });
        QTRY_COMPARE(events.events, (QStringList { "begin", "end" }));
        // The drag went 40 right and 20 down. The last capture rectangle must equal the one
        // reported at the end, or the recording would stay on a different area than the program
        // was told.
        QCOMPARE(events.ended, (CRect { 340, 320, 640, 520 }));
        QCOMPARE(events.captures.last(), events.ended);

        // Holding Ctrl a moment makes the region follow the mouse; the events loop runs meanwhile.
        QProcess keys;
        keys.start(QStringLiteral("xdotool"),
            { "mousemove", "1000", "700", "keydown", "ctrl", "sleep", "0.8", "mousemove", "1060", "650", "sleep", "0.3",
                "keyup", "ctrl" });
        QTRY_COMPARE(keys.state(), QProcess::NotRunning);
        QTRY_COMPARE(events.events, (QStringList { "begin", "end", "begin", "end" }));
        // The region moves by the pointer's way, not to the pointer: 60 right and 50 up from
        // 1000,700 turns 340,320 into 400,270, though the pointer was outside the region
        // throughout.
        QCOMPARE(events.ended, (CRect { 400, 270, 700, 470 }));
        QCOMPARE(events.captures.last(), events.ended);
    }

    void recordingFrameOfTheWholeDisplayLeavesItFree()
    {
        QPushButton below(QStringLiteral("below"));
        below.setWindowFlags(Qt::FramelessWindowHint);
        below.setGeometry(800, 500, 100, 60);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        QSignalSpy clicked(&below, &QPushButton::clicked);

        // No room for a band outside the region: the frame has nothing to show and must not cover the display.
        const std::optional<DisplayInfo> display = GetDisplayInfo(0);
        QVERIFY(display);
        MoveEvents events;
        screencast::RecordingRegion region(display->bounds, true, events.listener());
        // Absence cannot be waited for, so this gives a wrongly shown frame time to appear before
        // the check.
        QTest::qWait(300);
        QVERIFY(!shownTopLevel("Region"));
        xdotool({ "mousemove", "850", "530", "click", "1" });
        QTRY_COMPARE(clicked.count(), 1);
    }

    void movableRecordingShowsItsFrameAndFollowsIt()
    {
        QTemporaryDir folder;
        RecordingEvents events;
        CBasePtr<CScreenRecoderObject> recorder = startMovableRecording(events, folder.filePath("moved.mp4"));
        QVERIFY(recorder);
        QTRY_VERIFY(shownTopLevel("Region"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Region")));

        drag({ 350, 298 }, { { 370, 310 }, { 390, 318 } });
        QTRY_COMPARE(events.events, (QStringList { "begin", "end" }));
        QCOMPARE(events.ended, (CRect { 340, 320, 660, 560 }));
        // Polled, so the test does not depend on the recorder having taken over the new area by
        // the time the end of the drag is reported.
        QTRY_COMPARE(recordedArea(recorder), events.ended);

        // The frame takes the paused colours while the recording is paused.
        using screencast::RegionFrame;
        // The cast gives null if the window found by that name is not a RegionFrame.
        auto* frame = qobject_cast<RegionFrame*>(shownTopLevel("Region"));
        QVERIFY(frame);
        QCOMPARE(frame->mode(), RegionFrame::Mode::Recording);
        recorder->pause();
        QTRY_COMPARE(frame->mode(), RegionFrame::Mode::Paused);
        recorder->resume();
        QTRY_COMPARE(frame->mode(), RegionFrame::Mode::Recording);

        recorder = nullptr;
        QTRY_VERIFY(!shownTopLevel("Region"));
    }

    void theProgramMayCallTheEngineFromTheDragCallbacks()
    {
        QTemporaryDir folder;
        RecordingEvents events;
        CBasePtr<CScreenRecoderObject> recorder = startMovableRecording(events, folder.filePath("released.mp4"));
        QVERIFY(recorder);
        QTRY_VERIFY(shownTopLevel("Region"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Region")));
        CRect areaAtBegin;
        // Both hooks call back into the recorder while it is still reporting the drag. They hold
        // recorder by reference, so the release in onEnd drops the test's own reference.
        events.onBegin = [&] {
            recorder->pause();
            recorder->resume();
            areaAtBegin = ConvertCurrentScreenRectToDisplay(recordedArea(recorder));
        };
        // Stopping the recording when the user lets go releases it inside the callback.
        events.onEnd = [&] { recorder = nullptr; };

        drag({ 350, 298 }, { { 370, 310 }, { 390, 318 } });
        QTRY_COMPARE(events.events, (QStringList { "begin", "end" }));
        // At the begin callback the region has not moved yet, so the area is still the one the
        // recording started with.
        QCOMPARE(areaAtBegin, (CRect { 300, 300, 620, 540 }));
        QVERIFY(!recorder);
        QTRY_VERIFY(!shownTopLevel("Region"));
        QVERIFY(QFileInfo(folder.filePath("released.mp4")).size() > 0);
    }

    void selectionReportsItsRectangleAndItsResizing()
    {
        CaptureEvents events;
        CBasePtr<CImageCaptureObject> capture = CreateImageCapture(&events);
        QVERIFY(capture);
        QTRY_VERIFY(shownTopLevel("Selection"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Selection")));

        drag({ 100, 120 }, { { 200, 150 }, { 300, 250 } });
        QTRY_COMPARE(events.events, QStringList { "completed" });
        // The corners are the press and release points themselves, with no pixel added to right or
        // bottom.
        QCOMPARE(events.selected, (CRect { 100, 120, 300, 250 }));

        // The bottom-right handle of the completed selection resizes it.
        drag({ 300, 250 }, { { 330, 270 }, { 350, 280 } });
        QTRY_COMPARE(events.events, (QStringList { "completed", "beginResize", "size", "endResize" }));
        QCOMPARE(events.resized, (CRect { 100, 120, 350, 280 }));

        // The program selects, as the full-screen button does.
        capture->select(CRect { 0, 0, 1920, 1080 });
        // Compared without waiting: select has to report the new rectangle before it returns.
        QCOMPARE(events.resized, (CRect { 0, 0, 1920, 1080 }));

        capture = nullptr;
        QTRY_VERIFY(!shownTopLevel("Selection"));
    }

    void aClickSelectsTheWindowUnderThePointer()
    {
        // QByteArrayLiteral keeps the zero bytes inside the text, where a conversion from a plain
        // character pointer would stop at the first.
        XTestWindow other(nullptr, QRect(500, 300, 420, 260), "picked", QByteArrayLiteral("picked\0Picked\0"), 4343);
        other.map();
        QTRY_VERIFY(IsWindowVisible(other.id()));
        // Asked for once the window is visible, because the window manager may have put it
        // elsewhere than requested. The click and the expected selection both use this rectangle.
        const CRect window = GetWindowRect(other.id());

        CaptureEvents events;
        CBasePtr<CImageCaptureObject> capture = CreateImageCapture(&events);
        QTRY_VERIFY(shownTopLevel("Selection"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Selection")));
        xdotool({ "mousemove", QString::number(int(window.left) + 50), QString::number(int(window.top) + 50), "click",
            "1" });
        QTRY_COMPARE(events.events, QStringList { "completed" });
        QCOMPARE(events.selected, window);
    }

    void escapeCancelsAndARefusedSelectionStartsOver()
    {
        CaptureEvents events;
        // Makes the listener turn down the finished selection.
        events.keepSelection = false;
        CBasePtr<CImageCaptureObject> capture = CreateImageCapture(&events);
        QTRY_VERIFY(shownTopLevel("Selection"));
        QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel("Selection")));

        drag({ 10, 10 }, { { 40, 40 } });
        QTRY_COMPARE(events.events, QStringList { "completed" });
        // Refused: a new rubber band starts instead of resizing the old one.
        drag({ 40, 40 }, { { 80, 90 } });
        QTRY_COMPARE(events.events, (QStringList { "completed", "completed" }));
        // The second drag began at 40,40, the very corner where a kept selection would have its
        // resize handle. Resizing would have given 10,10 to 80,90; a start at 40,40 shows a new
        // selection.
        QCOMPARE(events.selected, (CRect { 40, 40, 80, 90 }));

        xdotool({ "key", "Escape" });
        QTRY_COMPARE(events.events.last(), QStringLiteral("close"));
        // The window has to go by itself here, as the test still holds the capture object.
        QTRY_VERIFY(!shownTopLevel("Selection"));
    }
};

QTEST_MAIN(TestOverlays)
#include "tst_screencast_overlays.moc"
