// A whole screenshot through the real engine under Xvfb with a window manager:
// a selection dragged with the real pointer over a known window, shapes, a text
// and a mosaic made by mouse and keys, undone and redone, saved in every type
// and copied to the clipboard for another program; the program's own window
// taking keys beside the capture; the capture released inside canvas notices.

#include "XTestWindow.h"
#include "canvas/CalloutShape.h"
#include "canvas/TextShape.h"
#include "canvas/TwoPointShape.h"
#include "engine/ScreenCast.h"
#include "screenshot/Mosaic.h"
#include "screenshot/ScreenshotCanvas.h"
#include "support/CanvasPictures.h"
#include "support/CaptureEvents.h"
#include "support/RecordedPictures.h"
#include "support/ShownWindows.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using screencast::ScreenshotCanvas;

namespace {

const QColor kWindowColour(0x30, 0x70, 0xb0);
const ColorRef kRed = MakeColorRef(255, 255, 0, 0);
const ColorRef kWhite = MakeColorRef(255, 255, 255, 255);
const ColorRef kBlue = MakeColorRef(255, 0, 0, 255);
const QString kFont = QStringLiteral("DejaVu Sans");

int colours(const QImage& picture)
{
    QSet<QRgb> seen;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            seen.insert(picture.pixel(x, y));
    }
    return seen.size();
}

// How far two pictures of one size differ: the largest difference of a colour channel, where it is, and the mean
// of each pixel's largest.
struct Difference {
    int most = 0;
    QPoint where;
    double mean = 0.0;
};

Difference compare(const QImage& actual, const QImage& expected)
{
    Difference difference;
    qint64 sum = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const int most
                = std::max({ qAbs(qRed(a) - qRed(e)), qAbs(qGreen(a) - qGreen(e)), qAbs(qBlue(a) - qBlue(e)) });
            sum += most;
            if (most > difference.most) {
                difference.most = most;
                difference.where = QPoint(x, y);
            }
        }
    }
    difference.mean = double(sum) / (qint64(expected.width()) * expected.height());
    return difference;
}

// A program window above the capture, as the screenshot's toolbar is, with a
// field that takes keys. A window manager stacks its windows below the capture's
// unmanaged overlay, so the bar is unmanaged too, shown after the overlay, and
// takes the input focus itself when pressed.
class ProgramBar : public QWidget {
public:
    ProgramBar()
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        setWindowTitle(QStringLiteral("Program bar"));
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(&field);
        field.installEventFilter(this);
        setGeometry(1300, 700, 240, 60);
    }
    QLineEdit field;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            activateWindow();
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

class TestScreenshotX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void drawnScreenshot_isSavedInEveryTypeAndCopied();
    void keys_reachTheProgramBesideTheCapture();
    void theProgramMayReleaseTheCaptureInCanvasNotices_data();
    void theProgramMayReleaseTheCaptureInCanvasNotices();

private:
    // Starts a capture and drags a selection from one corner to the other.
    CBasePtr<CImageCaptureObject> select(CaptureEvents& events, const QPoint& from, const QPoint& to);
};

void TestScreenshotX11::initTestCase()
{
    QCOMPARE(scInitialize(nullptr), 0);
    UseDisplay(0);
}

void TestScreenshotX11::cleanupTestCase()
{
    scUninitialize();
}

CBasePtr<CImageCaptureObject> TestScreenshotX11::select(CaptureEvents& events, const QPoint& from, const QPoint& to)
{
    CBasePtr<CImageCaptureObject> capture = CreateImageCapture(&events);
    if (!capture || !QTest::qWaitFor([] { return shownTopLevel("Selection") != nullptr; })
        || !QTest::qWaitForWindowExposed(shownTopLevel("Selection")) || !xdotoolDrag(from, to)
        || !QTest::qWaitFor([&] { return events.events.contains("completed"); }))
        return nullptr;
    return capture;
}

void TestScreenshotX11::drawnScreenshot_isSavedInEveryTypeAndCopied()
{
    // Its left edge crosses a mosaic block: blocks of 10 lie on the display's grid.
    XTestWindow known(nullptr, QRect(305, 200, 700, 500), "known", QByteArrayLiteral("known\0Known\0"), 4242,
        kWindowColour.rgb() & 0xffffff);
    known.map();
    QTRY_VERIFY(IsWindowVisible(known.id()));
    // The window manager's frame is around it and the window's background is on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(xserver::shownAs(known.id()) != known.id()
            && QGuiApplication::primaryScreen()->grabWindow(0, 655, 450, 1, 1).toImage().pixelColor(0, 0)
                == kWindowColour,
        xserver::kTimeoutMs);

    CaptureEvents events;
    CBasePtr<CImageCaptureObject> capture = select(events, { 250, 150 }, { 650, 450 });
    QVERIFY(capture);
    QCOMPARE(events.selected, (CRect { 250, 150, 650, 450 }));
    const QRect selection(250, 150, 400, 300);

    CanvasNotices notices;
    CScreenCanvasObject* canvas = capture->canvas(&notices);
    QVERIFY(canvas);
    QCOMPARE(capture->canvas(&notices), canvas);
    auto* shot = dynamic_cast<ScreenshotCanvas*>(canvas);
    QVERIFY(shot);
    const QImage frozen = shot->picture().copy(); // the display as captured
    QCOMPARE(frozen.pixelColor(600, 420), kWindowColour);

    // The expected drawing, shape by shape, as the canvas paints them over the picture.
    QImage layer(frozen.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const auto paint = [&](const screencast::CanvasShape& shape) {
        painter.save();
        shape.paint(painter);
        painter.restore();
    };

    canvas->setPenSize(4);
    canvas->setColor(kRed);
    canvas->setBackgroundColor(kWhite);
    canvas->setFontFamily(kFont);
    canvas->start(Canvas_Rect);
    QVERIFY(xdotoolDrag({ 320, 220 }, { 450, 300 }));
    QTRY_COMPARE(notices.undoRedo.value(notices.undoRedo.size() - 1), qMakePair(true, false));
    screencast::RectangleShape rectangle(QPointF(320, 220), 4, Qt::red);
    rectangle.extend(QPointF(450, 300));
    paint(rectangle);

    canvas->start(Canvas_Arrow);
    QVERIFY(xdotoolDrag({ 460, 320 }, { 600, 400 }));
    QTRY_VERIFY(shot->drawing().picture().pixelColor(560, 377) == QColor(Qt::red));
    screencast::ArrowShape arrow(QPointF(460, 320), 4, Qt::red);
    arrow.extend(QPointF(600, 400));
    paint(arrow);

    // The program passes the number below the one its toolbar shows, and the disc's colour as the background.
    canvas->setPenSize(12);
    canvas->setColor(kWhite);
    canvas->setBackgroundColor(kBlue);
    canvas->setNumber(0);
    canvas->start(Canvas_Number);
    QVERIFY(xdotoolClick({ 350, 400 }));
    QTRY_COMPARE(notices.numbers, QList<int> { 1 });
    paint(screencast::CalloutShape(QPointF(350, 400), 1, 12, Qt::white, Qt::blue, kFont));

    canvas->setPenSize(16);
    canvas->setColor(kRed);
    canvas->start(Canvas_Text);
    QVERIFY(xdotoolClick({ 480, 170 }));
    QTRY_VERIFY(shot->typing());
    QVERIFY(xdotool({ "type", "--delay", "30", "Hi" }));
    QVERIFY(xdotool({ "key", "Return" }));
    QTRY_VERIFY(!shot->typing());
    screencast::TextShape text(QPointF(480, 170), 16, Qt::red, kFont);
    text.type(QStringLiteral("Hi"));
    const QImage layerWithoutText = layer.copy();
    paint(text);
    painter.end();

    // A box over the root window, the window's frame and its inside: blocks of 10 on the display's grid.
    capture->blur(4);
    canvas->start(Canvas_BoxBlur);
    const QRect box(QPoint(255, 155), QPoint(340, 260));
    const QImage beforeMosaic = shot->picture().copy();
    QVERIFY(xdotoolDrag(box.topLeft(), box.bottomRight()));
    QImage mosaicked = frozen.copy();
    screencast::Mosaic(mosaicked, box, 4);
    QTRY_COMPARE(shot->picture(), mosaicked);

    const auto expected = [&](const QImage& picture, const QImage& drawing) {
        QImage image = picture.copy(selection);
        QPainter(&image).drawImage(QPoint(0, 0), drawing, selection);
        return image;
    };
    QTemporaryDir folder;
    const auto savedAs = [&](int imageType) {
        const QString path = folder.filePath(QStringLiteral("shot%1").arg(imageType));
        return capture->save(imageType, path) == 0 ? lastPicture(path) : QImage();
    };

    // Undone twice: the mosaic and the text go; redone: they come back.
    canvas->undo();
    canvas->undo();
    QCOMPARE(shot->picture(), beforeMosaic);
    Difference undone = compare(savedAs(ImageFile_PNG), expected(frozen, layerWithoutText));
    QVERIFY2(undone.most == 0,
        qPrintable(
            QStringLiteral("undone: %1 at (%2,%3)").arg(undone.most).arg(undone.where.x()).arg(undone.where.y())));
    canvas->redo();
    canvas->redo();

    const QImage whole = expected(mosaicked, layer);
    struct Type {
        int imageType;
        int most; // the largest difference of a channel allowed
        double mean; // and on average
    };
    // Lossless types hold the pixels as they are; JPEG rings at sharp edges, GIF dithers past 256 colours.
    for (const Type& type : { Type { ImageFile_PNG, 0, 0.0 }, Type { ImageFile_BMP, 0, 0.0 },
             Type { ImageFile_TIFF, 0, 0.0 }, Type { ImageFile_JPG, 60, 1.0 }, Type { ImageFile_GIF, 80, 2.0 } }) {
        const QImage saved = savedAs(type.imageType);
        QCOMPARE(saved.size(), selection.size());
        const Difference difference = compare(saved, whole);
        QVERIFY2(difference.most <= type.most && difference.mean <= type.mean,
            qPrintable(QStringLiteral("type %1: %2 at (%3,%4), %5 on average")
                           .arg(type.imageType)
                           .arg(difference.most)
                           .arg(difference.where.x())
                           .arg(difference.where.y())
                           .arg(difference.mean)));
        // Shapes where they were drawn, in the selection's coordinates.
        const auto near = [&](const QPoint& screenPoint, const QColor& colour) {
            const QColor actual = saved.pixelColor(screenPoint - selection.topLeft());
            return qAbs(actual.red() - colour.red()) < 70 && qAbs(actual.green() - colour.green()) < 70
                && qAbs(actual.blue() - colour.blue()) < 70;
        };
        QVERIFY(near({ 320, 260 }, Qt::red)); // the rectangle's left edge
        QVERIFY(near({ 560, 377 }, Qt::red)); // the arrow's shaft
        QVERIFY(near({ 340, 400 }, Qt::blue)); // the callout's disc
        QVERIFY(near({ 600, 430 }, kWindowColour));
    }
    // The mosaic in uniform blocks on the display's grid: one across the window's left edge.
    const QRect block(300, 250, 10, 10);
    QVERIFY(colours(frozen.copy(block)) > 1);
    QCOMPARE(colours(savedAs(ImageFile_PNG).copy(block.translated(-selection.topLeft()))), 1);

    // Copied, the picture stays on the clipboard after the capture ends; another program reads it.
    capture->copy();
    capture = nullptr;
    QTRY_VERIFY(!shownTopLevel("Selection"));
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), { "-selection", "clipboard", "-t", "image/png", "-o" });
    QVERIFY(xclip.waitForStarted());
    // The clipboard is served from this program's event loop, which must run meanwhile.
    QVERIFY(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
    QCOMPARE(xclip.exitCode(), 0);
    const QImage copied = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
    QCOMPARE(copied.size(), selection.size());
    const Difference fromClipboard = compare(copied.convertToFormat(QImage::Format_RGB32), whole);
    QVERIFY2(fromClipboard.most == 0, qPrintable(QString::number(fromClipboard.most)));
}

void TestScreenshotX11::keys_reachTheProgramBesideTheCapture()
{
    CaptureEvents events;
    CBasePtr<CImageCaptureObject> capture = select(events, { 200, 200 }, { 700, 600 });
    QVERIFY(capture);
    CanvasNotices notices;
    CScreenCanvasObject* canvas = capture->canvas(&notices);
    auto* shot = dynamic_cast<ScreenshotCanvas*>(canvas);
    QVERIFY(shot);
    canvas->setPenSize(16);
    canvas->setColor(kRed);
    canvas->setFontFamily(kFont);

    // The program shows its bar once the selection is made, above the capture.
    ProgramBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(xdotoolClick(bar.mapToGlobal(bar.field.geometry().center())));
    QTRY_VERIFY(bar.field.hasFocus());
    QVERIFY(xdotool({ "type", "--delay", "30", "ab" }));
    QTRY_COMPARE(bar.field.text(), QStringLiteral("ab"));

    // A text begun takes the keys from the bar; Escape drops the text, not the capture.
    canvas->start(Canvas_Text);
    QVERIFY(xdotoolClick({ 300, 300 }));
    QTRY_VERIFY(shot->typing());
    const QImage caretOnly = shot->drawing().picture().copy();
    QVERIFY(xdotool({ "type", "--delay", "30", "Hi" }));
    QTRY_VERIFY(shot->drawing().picture() != caretOnly);
    QVERIFY(xdotool({ "key", "Escape" }));
    QTRY_VERIFY(!shot->typing());
    QCOMPARE(bar.field.text(), QStringLiteral("ab"));
    QVERIFY(shot->drawing().isEmpty());
    QVERIFY(!events.events.contains("close"));

    // Presses on the capture never raise it over the bar, which still takes clicks and keys.
    canvas->stop();
    QVERIFY(xdotoolClick({ 100, 900 }));
    QVERIFY(xdotoolClick(bar.mapToGlobal(bar.field.geometry().center())));
    QVERIFY(xdotool({ "type", "--delay", "30", "c" }));
    QTRY_COMPARE(bar.field.text(), QStringLiteral("abc"));

    // A press on the capture brings the keys back to it: Escape ends it.
    QVERIFY(xdotoolClick({ 100, 900 }));
    QVERIFY(xdotool({ "key", "Escape" }));
    QTRY_VERIFY(events.events.contains("close"));
    QTRY_VERIFY(!shownTopLevel("Selection"));
    QCOMPARE(bar.field.text(), QStringLiteral("abc"));
}

void TestScreenshotX11::theProgramMayReleaseTheCaptureInCanvasNotices_data()
{
    QTest::addColumn<bool>("inUndoRedo"); // else in the callout's number

    QTest::newRow("undo and redo changed") << true;
    QTest::newRow("a callout placed") << false;
}

void TestScreenshotX11::theProgramMayReleaseTheCaptureInCanvasNotices()
{
    QFETCH(bool, inUndoRedo);

    CaptureEvents events;
    CBasePtr<CImageCaptureObject> capture = select(events, { 200, 200 }, { 700, 600 });
    QVERIFY(capture);
    CanvasNotices notices;
    CScreenCanvasObject* canvas = capture->canvas(&notices);
    QVERIFY(canvas);
    notices.undoRedo.clear();
    (inUndoRedo ? notices.onUndoRedo : notices.onNumber) = [&] { capture = nullptr; };
    canvas->start(Canvas_Number);
    QVERIFY(xdotoolClick({ 400, 400 }));
    QTRY_VERIFY(!capture);
    QTRY_VERIFY(!shownTopLevel("Selection"));
    // Released, the canvas tells the program nothing more.
    QCOMPARE(notices.undoRedo.size(), 1);
    QCOMPARE(notices.numbers.size(), inUndoRedo ? 0 : 1);
    // The pointer and the keys are free for what lies below.
    QVERIFY(xdotoolClick({ 400, 400 }));
    QVERIFY(xdotool({ "key", "Escape" }));
    QTest::qWait(100);
    QVERIFY(!events.events.contains("close"));
}

QTEST_MAIN(TestScreenshotX11)
#include "tst_screencast_screenshot_x11.moc"
