// Drawing with the real pointer and keyboard on a recording's canvas under
// Xvfb with a window manager, and what the recorded file holds of it.

#include "canvas/CanvasOverlay.h"
#include "canvas/ScreenCanvas.h"
#include "canvas/TextShape.h"
#include "engine/ScreenCast.h"
#include "support/RecordedPictures.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

using screencast::ScreenCanvas;

namespace {

const QRect kRegion(200, 150, 320, 240);
const ColorRef kRed = MakeColorRef(255, 255, 0, 0);

// Whether another program could take the pointer now.
bool pointerFree()
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(other,
        xcb_grab_pointer(other, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
            XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    xcb_disconnect(other); // gives the grab back
    return free;
}

bool near(QColor actual, QColor expected)
{
    constexpr int tolerance = 60; // H.264 at the default quality blurs colours at sharp edges
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

struct NoNotices final : CDeviceNotifies {
    void OnDisplayChanged() override { }
    void OnAudioCaptureChanged() override { }
    void OnAudioRenderChanged() override { }
    void OnVideoCaptureChanged() override { }
};

struct Errors final : CRecoderCallback {
    void OnError(SRErrorCode code) override { qWarning("recording error %d", code); }
    void OnRecordingRegionBeginDrag() override { }
    void OnRecordingRegionEndDrag(CRect) override { }
};

struct CanvasNotices final : CScreenCanvasCallback {
    void OnUndoRedoEnabled(bool canUndo, bool) override { this->canUndo = canUndo; }
    void OnNumberChanged(int) override { }
    bool canUndo = false;
};

// A window of the program above the others, as the control bar is.
class ProgramWindow : public QPushButton {
public:
    explicit ProgramWindow(const QRect& geometry)
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setStyleSheet(QStringLiteral("background: #00c000; border: none"));
        setGeometry(geometry);
        connect(this, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    int clicks = 0;
};

} // namespace

class TestCanvasX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pointer_drawsOverOthersAndReachesTheProgram();
    void keyboard_typesTheText();
    void recording_holdsTheDrawing();

private:
    NoNotices m_notices;
    QTemporaryDir m_dir;
};

void TestCanvasX11::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(scInitialize(&m_notices), 0);
}

void TestCanvasX11::cleanupTestCase()
{
    scUninitialize();
}

void TestCanvasX11::pointer_drawsOverOthersAndReachesTheProgram()
{
    ProgramWindow bar(QRect(kRegion.topLeft() + QPoint(200, 180), QSize(100, 40)));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto canvas = std::make_unique<ScreenCanvas>(kRegion);
    canvas->setPenSize(4);
    canvas->setColor(kRed);
    canvas->start(Canvas_Rect);
    bar.raise();
    QTRY_VERIFY(canvas->overlay().holdsPointer());
    QVERIFY(!pointerFree());
    // A popup of the program (the palette's font list) leaves the pointer with the canvas once it closes.
    QMenu popup;
    popup.addAction(QStringLiteral("16"));
    popup.popup(kRegion.bottomRight() + QPoint(50, 50));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    popup.close();
    QTRY_VERIFY(!pointerFree());

    // Over the root window, which belongs to no one: the canvas draws.
    QVERIFY(xdotoolDrag(kRegion.topLeft() + QPoint(20, 20), kRegion.topLeft() + QPoint(120, 100)));
    QTRY_VERIFY(canvas->drawing().canUndo());
    QCOMPARE(canvas->drawing().picture().pixelColor(20, 60), QColor(Qt::red));
    const QImage drawn = canvas->drawing().picture();
    // Over the program's own window: the window gets the click, the canvas nothing.
    QVERIFY(xdotoolClick(bar.geometry().center()));
    QTRY_COMPARE(bar.clicks, 1);
    QCOMPARE(canvas->drawing().picture(), drawn);

    // A line across the bar, and a box whose drag ends on it: the program's
    // window sees none of the drag, and the box ends there.
    canvas->start(Canvas_Line);
    QVERIFY(xdotoolDrag(kRegion.topLeft() + QPoint(180, 200), kRegion.topLeft() + QPoint(315, 200)));
    QTRY_VERIFY(canvas->drawing().picture().pixelColor(250, 200) == QColor(Qt::red));
    canvas->start(Canvas_Rect);
    QVERIFY(xdotoolDrag(kRegion.topLeft() + QPoint(20, 150), bar.geometry().center()));
    QVERIFY(xdotool({ "mousemove", QString::number(kRegion.x() + 100), QString::number(kRegion.y() + 220) }));
    QTest::qWait(200);
    const QImage released = canvas->drawing().picture();
    QVERIFY(xdotool({ "mousemove", QString::number(kRegion.x() + 60), QString::number(kRegion.y() + 230) }));
    QTest::qWait(200);
    QCOMPARE(canvas->drawing().picture(), released);
    QCOMPARE(bar.clicks, 1);

    // Stopped, clicks pass to what lies below, even on a stroke.
    canvas->stop();
    QVERIFY(pointerFree());
    QVERIFY(xdotoolClick(kRegion.topLeft() + QPoint(250, 200)));
    QTRY_COMPARE(bar.clicks, 2);
    QVERIFY(xdotoolDrag(kRegion.topLeft() + QPoint(150, 20), kRegion.topLeft() + QPoint(190, 60)));
    QTest::qWait(200);
    QCOMPARE(canvas->drawing().picture(), released);

    // A canvas that goes away while it draws leaves the pointer free.
    canvas->start(Canvas_Line);
    QTRY_VERIFY(canvas->overlay().holdsPointer());
    canvas = nullptr;
    QVERIFY(pointerFree());
}

void TestCanvasX11::keyboard_typesTheText()
{
    ScreenCanvas canvas(kRegion);
    canvas.setPenSize(16);
    canvas.setColor(kRed);
    canvas.setFontFamily(QStringLiteral("DejaVu Sans"));
    canvas.start(Canvas_Text);
    QTRY_VERIFY(canvas.overlay().holdsPointer());
    const QPoint at(40, 50);
    QVERIFY(xdotoolClick(kRegion.topLeft() + at));
    QTRY_VERIFY(canvas.overlay().hasFocus());
    QVERIFY(xdotool({ "type", "--delay", "20", "Hi!" }));
    QVERIFY(xdotool({ "key", "Return" }));
    QTRY_VERIFY(canvas.drawing().canUndo());

    screencast::TextShape expected(at, 16, Qt::red, QStringLiteral("DejaVu Sans"));
    expected.type(QStringLiteral("Hi!"));
    QImage picture(kRegion.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    expected.paint(painter);
    painter.end();
    QCOMPARE(canvas.drawing().picture(), picture);
}

void TestCanvasX11::recording_holdsTheDrawing()
{
    // Recording B starts while the canvas of recording A is on the screen, and
    // leaves out the program's windows: the bar goes, the drawing stays.
    ProgramWindow bar(QRect(kRegion.topLeft() + QPoint(200, 150), QSize(80, 60)));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    VideoOpt video;
    video.capture = CRect { double(kRegion.left()), double(kRegion.top()), double(kRegion.right() + 1),
        double(kRegion.bottom() + 1) };
    video.frameRate = 30;
    video.codec = RP_H264;
    video.quality = RP_Quality_Middle;
    Errors errors;
    const QString pathA = m_dir.filePath(QStringLiteral("a.mp4"));
    const QString pathB = m_dir.filePath(QStringLiteral("b.mp4"));
    CBasePtr<CScreenRecoderObject> a
        = scVideoRecord(&errors, OutputVideo_MP4, pathA, video, AudioOpt(), MouseOpt(), false, WindowListOption_None);
    QVERIFY(a);
    a->start();
    CanvasNotices notices;
    CScreenCanvasObject* canvas = a->canvas(&notices);
    QVERIFY(canvas);
    QCOMPARE(a->canvas(&notices), canvas);
    canvas->setPenSize(8);
    canvas->setColor(kRed);
    canvas->start(Canvas_Rect);
    const auto* screenCanvas = dynamic_cast<ScreenCanvas*>(canvas);
    QVERIFY(screenCanvas);
    QTRY_VERIFY(screenCanvas->overlay().holdsPointer());
    QVERIFY(xdotoolDrag(kRegion.topLeft() + QPoint(20, 20), kRegion.topLeft() + QPoint(160, 120)));
    QTRY_VERIFY(notices.canUndo);
    canvas->stop();

    CBasePtr<CScreenRecoderObject> b = scVideoRecord(
        &errors, OutputVideo_MP4, pathB, video, AudioOpt(), MouseOpt(), false, WindowListOption_Exclude);
    QVERIFY(b);
    b->start();
    QTest::qWait(1500);
    b = nullptr;
    a = nullptr;

    for (const QString& path : { pathA, pathB }) {
        const QImage picture = lastPicture(path);
        QCOMPARE(picture.size(), kRegion.size());
        const auto check = [&](QPoint at, QColor expected) {
            QVERIFY2(near(picture.pixelColor(at), expected),
                qPrintable(QStringLiteral("%1 at (%2,%3): %4, not %5")
                               .arg(path)
                               .arg(at.x())
                               .arg(at.y())
                               .arg(picture.pixelColor(at).name(), QColor(expected).name())));
        };
        check({ 20, 70 }, Qt::red); // the box's left edge
        check({ 90, 120 }, Qt::red); // its bottom edge
        check({ 240, 180 }, path == pathB ? QColor(Qt::black) : QColor(0, 0xc0, 0)); // the bar
    }
}

QTEST_MAIN(TestCanvasX11)
#include "tst_screencast_canvas_x11.moc"
