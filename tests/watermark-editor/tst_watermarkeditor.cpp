/*
 * Drives the watermark editor as a user would: a frame shows a capture with an item on it, mouse
 * events move or resize the item, and the placement is read back from the WaterMarkData record the
 * frame was given. Expected placements are in recording pixels, which differ from editor pixels
 * when the capture is shown reduced. The helper showEditor gives a frame the capture, then the
 * material, shows it and has the item placed. Pixels grabbed from the widget tell what is drawn.
 */
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "support/TestFiles.h"
#include "watermark/DlgScreenEditWaterMark.h"
#include "watermark/WaterMarkData.h"
#include "watermark/WatermarkEditorFrame.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {
// Red, green and blue are equal, so the colour survives the greyscale capture file and can be
// compared exactly.
const QColor kCaptureColour(0x40, 0x40, 0x40);
const QColor kItemColour(0x30, 0x70, 0xff);
const QSize kRecording(1280, 720);
// The record behind an item placed at (100, 50)-(299, 149) of a 1280 x 720 capture shown as it is.
const QList<int> kItemAt100x50 { 50, -1, -1, 100 };
const QSize kItemSize(200, 100);

QImage filled(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Margins are top, right, bottom, left in recording pixels, and -1 is a free side: { 50, -1, -1,
// 100 } puts an item 50 px from the top and 100 px from the left. A negative width or height lets
// the item take its picture's size.
WaterMarkData record(const QList<int>& margins, QSize itemSize)
{
    WaterMarkData data;
    data.m_lstMargin = margins;
    data.m_ItemSize = itemSize;
    return data;
}

// Paints the widget anew and reads the result without running the event loop, so a placement still
// queued does not show up.
QColor pixelAt(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

// A press on from, the pointer moved through moves, released on to. Sent through the widget's
// window, as the system sends them: a move with a button held reaches only the widget the press
// went to through the window.
void drag(QWidget* widget, QPoint from, const QList<QPoint>& moves, QPoint to)
{
    // Null until the native window exists, so the widget has to be shown first.
    QWindow* window = widget->window()->windowHandle();
    QWidget* top = widget->window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, from));
    // With no moves the pointer jumps straight from the press to the release point, and that point
    // still counts as the end of the drag.
    for (const QPoint& point : moves)
        QTest::mouseMove(window, widget->mapTo(top, point));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, to));
}
} // namespace

class TstWatermarkEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void scale_data();
    void scale();
    void dragWritesPlacement_data();
    void dragWritesPlacement();
    void dragsApplyLive_data();
    void dragsApplyLive();
    void cursorFollowsTheHitArea_data();
    void cursorFollowsTheHitArea();
    void pressSelectsWithinTheMargin_data();
    void pressSelectsWithinTheMargin();
    void smallCaptureIsCentred();
    void withoutCaptureNothingIsWritten_data();
    void withoutCaptureNothingIsWritten();
    void materialReportsItsSize_data();
    void materialReportsItsSize();
    void unloadablePictures();
    void effectsPicture_data();
    void effectsPicture();
    void displayOnly();
    void okButtonAccepts_data();
    void okButtonAccepts();
    void escapeAccepts();

private:
    // A capture of captureSize, filled with kCaptureColour, in the work folder.
    QString writeCapture(QSize captureSize);
    // A frame over a capture of captureSize shown at onScreen, editing data with a picture of
    // kItemColour, shown and placed.
    WatermarkEditorFrame* showEditor(QSize captureSize, QSize onScreen, WaterMarkData* data, QSize pictureSize);

    QTemporaryDir m_work;
    int m_captures = 0;
    // Owned by the test object rather than by the test functions, so cleanup destroys the windows
    // even when a failed check has returned early.
    std::unique_ptr<WatermarkEditorFrame> m_frame;
    std::unique_ptr<DlgScreenEditWaterMark> m_dialog;
};

void TstWatermarkEditor::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
    // The pixel numbers below, such as the 3 px hit area and the least frame size of 350 x 250,
    // are expected at zoom 1. main sets the DPI that leads to it.
    QCOMPARE(RyResourceMgr::getZoomDPI(), 1.0);
}

// Runs after each test and each data row, passed or failed, so the next one starts without a
// window of the one before.
void TstWatermarkEditor::cleanup()
{
    m_frame.reset();
    m_dialog.reset();
}

QString TstWatermarkEditor::writeCapture(QSize captureSize)
{
    // Grey levels keep the large captures small and quick to write.
    QImage capture(captureSize, QImage::Format_Grayscale8);
    capture.fill(kCaptureColour);
    const QString path = m_work.filePath(QStringLiteral("capture%1.png").arg(++m_captures));
    return capture.save(path) ? path : QString();
}

// The frame returned belongs to m_frame and lives until cleanup or the next call. It writes drags
// through the data pointer, so data must stay alive while events are sent.
WatermarkEditorFrame* TstWatermarkEditor::showEditor(
    QSize captureSize, QSize onScreen, WaterMarkData* data, QSize pictureSize)
{
    m_frame = std::make_unique<WatermarkEditorFrame>(nullptr);
    m_frame->setBackGroundImg(writeCapture(captureSize), QRect(QPoint(0, 0), onScreen));
    m_frame->onSetMaterialInfo(filled(pictureSize, kItemColour), data);
    m_frame->show();
    if (!QTest::qWaitForWindowExposed(m_frame.get()))
        return nullptr;
    // Placement is otherwise left to a later turn of the event loop; called here, it is done when
    // the helper returns.
    m_frame->onCalculationRect();
    return m_frame.get();
}

void TstWatermarkEditor::scale_data()
{
    QTest::addColumn<QSize>("capture");
    QTest::addColumn<QSize>("onScreen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("toRecording");
    QTest::addColumn<int>("fromRecording");
    QTest::newRow("shown as it is") << kRecording << kRecording << 1.0 << 75 << 75 << 75;
    // 2560 recording pixels on 1280 editor pixels: 75 * 2 = 150 one way, 75 / 2 = 37.5 cut to 37
    // the other.
    QTest::newRow("shown halved") << QSize(2560, 1440) << kRecording << 2.0 << 75 << 150 << 37;
    // The recording is 3840 wide, not 5120, so the scale is 3840 / 2560 = 1.5: 7 * 1.5 = 10.5
    // becomes 10, and 7 / 1.5 = 4.67 becomes 4.
    QTest::newRow("halved, reduced to fit 3840x2160") << QSize(5120, 2880) << QSize(2560, 1440) << 1.5 << 7 << 10 << 4;
}

// Recording pixels per editor pixel, both ways truncated; a free side stays free.
void TstWatermarkEditor::scale()
{
    QFETCH(QSize, capture);
    QFETCH(QSize, onScreen);
    QFETCH(double, scale);
    QFETCH(int, value);
    WaterMarkData data = record(kItemAt100x50, kItemSize);
    WatermarkEditorFrame* frame = showEditor(capture, onScreen, &data, kItemSize);
    QVERIFY(frame);

    QCOMPARE(frame->size(), onScreen);
    QCOMPARE(frame->getBackGroundRect(), QRect(QPoint(0, 0), onScreen));
    QCOMPARE(frame->getBackgroundScale(), scale);
    QTEST(frame->calculationMargin(value, true), "toRecording");
    QTEST(frame->calculationMargin(value, false), "fromRecording");
    // -1 marks a free side and is no distance. Scaled by 2 it would turn into -2.
    QCOMPARE(frame->calculationMargin(-1, true), -1);
    QCOMPARE(frame->calculationMargin(-1, false), -1);
}

void TstWatermarkEditor::dragWritesPlacement_data()
{
    QTest::addColumn<QSize>("capture");
    QTest::addColumn<QList<int>>("margins");
    QTest::addColumn<QSize>("itemSize");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<int>>("writtenMargins");
    QTest::addColumn<QSize>("writtenSize");
    const QList<int> topLeft { 0, -1, -1, 0 };
    // Press and release are 100 px apart across and 50 px down, so the left margin becomes 100 and
    // the top one 50. The item lies left of and above the capture's centre, so these two sides are
    // written and the others stay free.
    QTest::newRow("moved, left of and above the centre")
        << kRecording << topLeft << kItemSize << QPoint(50, 50) << QPoint(150, 100) << kItemAt100x50 << kItemSize;
    // The item ends at (1000, 600)-(1199, 699).
    QTest::newRow("moved, right of and below the centre")
        << kRecording << topLeft << kItemSize << QPoint(50, 50) << QPoint(1050, 650)
        << QList<int> { -1, 1280 - 1199 - 1, 720 - 699 - 1, -1 } << kItemSize;
    // A shift of 1229 would push the item far over the edge; it is held with its last column at
    // 1278, which leaves a right margin of 1. The item is now right of the centre, so the right
    // side is written instead of the left.
    QTest::newRow("moved against the right edge stops a pixel inside")
        << kRecording << topLeft << kItemSize << QPoint(50, 50) << QPoint(1279, 50) << QList<int> { 0, 1, -1, -1 }
        << kItemSize;
    QTest::newRow("capture shown halved writes doubled")
        << QSize(2560, 1440) << topLeft << QSize(400, 200) << QPoint(50, 50) << QPoint(150, 100)
        << QList<int> { 100, -1, -1, 200 } << QSize(400, 200);
    // Its own size is in recording pixels too: shown at 100 x 50, written back as 200 x 100.
    QTest::newRow("capture shown halved, picture's own size")
        << QSize(2560, 1440) << topLeft << QSize(-1, -1) << QPoint(20, 20) << QPoint(30, 30)
        << QList<int> { 20, -1, -1, 20 } << kItemSize;
    // The width would stretch by 300 / 200 = 1.5 and the height by 120 / 100 = 1.2. The smaller
    // factor is used both ways, giving 240 x 120.
    QTest::newRow("corner keeps the aspect ratio, the smaller stretch wins")
        << kRecording << kItemAt100x50 << kItemSize << QPoint(299, 149) << QPoint(399, 169) << kItemAt100x50
        << QSize(240, 120);
    // The factors are 100 / 200 = 0.5 and 80 / 100 = 0.8, so the size is 100 x 50. The corner
    // (299, 149) stays, which puts the left edge at 299 - 100 + 1 = 200 and the top at 149 - 50 +
    // 1 = 100.
    QTest::newRow("top-left corner, bottom-right fixed")
        << kRecording << kItemAt100x50 << kItemSize << QPoint(100, 50) << QPoint(200, 70)
        << QList<int> { 100, -1, -1, 200 } << QSize(100, 50);
}

// A drag moves or resizes the item and writes where it ends, in recording pixels, at once.
void TstWatermarkEditor::dragWritesPlacement()
{
    QFETCH(QSize, capture);
    QFETCH(QList<int>, margins);
    QFETCH(QSize, itemSize);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    WaterMarkData data = record(margins, itemSize);
    WatermarkEditorFrame* frame = showEditor(capture, kRecording, &data, kItemSize);
    QVERIFY(frame);

    drag(frame, from, { to }, to);

    QTEST(data.m_lstMargin, "writtenMargins");
    // After a drag the record holds a fixed size: a free one of -1 x -1 is written back as the
    // size shown, in recording pixels.
    QTEST(data.m_ItemSize, "writtenSize");
}

void TstWatermarkEditor::dragsApplyLive_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<int>>("writtenMargins");
    QTest::addColumn<QSize>("writtenSize");
    // The move to 250 is accepted: the width is 299 - 250 + 1 = 50. The release at 350 lies past
    // the right edge and is refused, so left 250 and width 50 remain.
    QTest::newRow("left edge past the right one keeps the last accepted")
        << QPoint(100, 99) << QList<QPoint> { { 250, 99 } } << QPoint(350, 99) << QList<int> { 50, -1, -1, 250 }
        << QSize(50, 100);
    QTest::newRow("moved away and back") << QPoint(199, 99) << QList<QPoint> { { 400, 300 }, { 199, 99 } }
                                         << QPoint(199, 99) << kItemAt100x50 << kItemSize;
    // The least accepted width: 299 - 298 + 1 = 2. An edge changes one dimension, so the height
    // stays 100 and the aspect ratio is not kept.
    QTest::newRow("two pixels left") << QPoint(100, 99) << QList<QPoint> {} << QPoint(298, 99)
                                     << QList<int> { 50, -1, -1, 298 } << QSize(2, 100);
    QTest::newRow("one pixel left") << QPoint(100, 99) << QList<QPoint> {} << QPoint(299, 99) << kItemAt100x50
                                    << kItemSize;
    QTest::newRow("top edge past the bottom one")
        << QPoint(199, 50) << QList<QPoint> {} << QPoint(199, 400) << kItemAt100x50 << kItemSize;
    QTest::newRow("corner onto the opposite one")
        << QPoint(299, 149) << QList<QPoint> {} << QPoint(20, 20) << kItemAt100x50 << kItemSize;
}

// A drag applies as the pointer moves; a rectangle under two pixels either way is refused and the
// item keeps the last accepted one.
void TstWatermarkEditor::dragsApplyLive()
{
    QFETCH(QPoint, from);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, to);
    WaterMarkData data = record(kItemAt100x50, kItemSize);
    WatermarkEditorFrame* frame = showEditor(kRecording, kRecording, &data, kItemSize);
    QVERIFY(frame);

    drag(frame, from, moves, to);

    QTEST(data.m_lstMargin, "writtenMargins");
    QTEST(data.m_ItemSize, "writtenSize");
}

void TstWatermarkEditor::cursorFollowsTheHitArea_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("shape");
    // The item is at (100, 50)-(299, 149).
    QTest::newRow("left edge, 3 px outside") << QPoint(97, 99) << int(Qt::SizeHorCursor);
    // The hit area reaches 3 px from an edge: 100 - 97 = 3 is still on it, 100 - 96 = 4 is not.
    QTest::newRow("left edge, 4 px outside") << QPoint(96, 99) << int(Qt::ArrowCursor);
    QTest::newRow("right edge") << QPoint(302, 99) << int(Qt::SizeHorCursor);
    QTest::newRow("top edge") << QPoint(199, 47) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom edge, inside") << QPoint(199, 147) << int(Qt::SizeVerCursor);
    QTest::newRow("top-left corner") << QPoint(98, 48) << int(Qt::SizeFDiagCursor);
    // 2 px right of column 299 and 3 px below row 50: where two edges are near at once, the corner
    // wins over either.
    QTest::newRow("top-right corner") << QPoint(301, 53) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left corner") << QPoint(103, 152) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right corner") << QPoint(299, 149) << int(Qt::SizeFDiagCursor);
    QTest::newRow("inside") << QPoint(199, 99) << int(Qt::SizeAllCursor);
    QTest::newRow("far away") << QPoint(600, 400) << int(Qt::ArrowCursor);
}

void TstWatermarkEditor::cursorFollowsTheHitArea()
{
    QFETCH(QPoint, pointer);
    WaterMarkData data = record(kItemAt100x50, kItemSize);
    WatermarkEditorFrame* frame = showEditor(kRecording, kRecording, &data, kItemSize);
    QVERIFY(frame);

    QTest::mouseMove(frame, pointer);

    QTEST(int(frame->cursor().shape()), "shape");
}

void TstWatermarkEditor::pressSelectsWithinTheMargin_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QList<int>>("writtenMargins");
    QTest::addColumn<QSize>("writtenSize");
    // The edge goes to the pointer and does not keep the 3 px gap to it: left becomes 47 and the
    // width 299 - 47 + 1 = 253, where a shift by 50 would have given 50 and 250.
    QTest::newRow("3 px outside grabs the edge")
        << QPoint(97, 99) << QPoint(47, 99) << true << QList<int> { 50, -1, -1, 47 } << QSize(253, 100);
    QTest::newRow("4 px outside deselects") << QPoint(96, 99) << QPoint(46, 99) << false << kItemAt100x50 << kItemSize;
}

// A press within the hit area selects the item (its frame and handles in the selection colour)
// and drags; further away it deselects.
void TstWatermarkEditor::pressSelectsWithinTheMargin()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, selected);
    WaterMarkData data = record(kItemAt100x50, kItemSize);
    WatermarkEditorFrame* frame = showEditor(kRecording, kRecording, &data, kItemSize);
    QVERIFY(frame);
    const QColor selection = frame->property("colorPressState").value<QColor>();
    // Selects the item first. Without this the row that deselects would also pass with an item
    // that was never selected.
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, QPoint(199, 99));
    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, QPoint(199, 99));
    QCOMPARE(pixelAt(frame, QPoint(199, 49)), selection);

    drag(frame, from, {}, to);

    QTEST(data.m_lstMargin, "writtenMargins");
    QTEST(data.m_ItemSize, "writtenSize");
    // The bottom-right handle, which has not moved.
    QCOMPARE(pixelAt(frame, QPoint(301, 151)) == selection, selected);
}

// A capture smaller than the frame's least size sits in its centre, and margins are measured
// from the capture's edges: dropped at the right edge, the item is anchored right.
void TstWatermarkEditor::smallCaptureIsCentred()
{
    WaterMarkData data = record({ 10, -1, -1, 10 }, QSize(50, 40));
    WatermarkEditorFrame* frame = showEditor(QSize(300, 200), QSize(300, 200), &data, QSize(50, 40));
    QVERIFY(frame);
    // The capture gets (350 - 300) / 2 = 25 px of space on the left and right, and (250 - 200) / 2
    // = 25 above and below.
    QCOMPARE(frame->size(), QSize(350, 250));
    QCOMPARE(frame->getBackGroundRect(), QRect(25, 25, 300, 200));
    QCOMPARE(frame->getBackgroundScale(), 1.0);
    QVERIFY(pixelAt(frame, QPoint(24, 24)) != kCaptureColour);
    QCOMPARE(pixelAt(frame, QPoint(25, 25)), kCaptureColour);
    // Placed from the record inside the capture: its left edge 10 px into it.
    QTest::mouseMove(frame, QPoint(35, 55));
    QCOMPARE(frame->cursor().shape(), Qt::SizeHorCursor);

    // The pointer ends 25 px past the capture's last column, 324. The item stops 1 px inside the
    // capture, not inside the frame, and its top margin stays 10 because the pointer keeps its
    // row.
    drag(frame, QPoint(60, 60), { QPoint(349, 60) }, QPoint(349, 60));

    QCOMPARE(data.m_lstMargin, (QList<int> { 10, 1, -1, -1 }));
    QCOMPARE(data.m_ItemSize, QSize(50, 40));
}

void TstWatermarkEditor::withoutCaptureNothingIsWritten_data()
{
    QTest::addColumn<QByteArray>("captureFile");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("unreadable") << QByteArray("not a picture");
}

// Without a capture the editor cannot tell recording pixels: the item stays where the record
// puts it and the record is not touched.
void TstWatermarkEditor::withoutCaptureNothingIsWritten()
{
    QFETCH(QByteArray, captureFile);
    const QString path = m_work.filePath(QStringLiteral("no-capture.png"));
    if (!captureFile.isEmpty())
        testfiles::writeFile(path, captureFile);
    WaterMarkData data = record({ 0, -1, -1, 0 }, kItemSize);
    m_frame = std::make_unique<WatermarkEditorFrame>(nullptr);
    m_frame->setBackGroundImg(path, QRect(0, 0, 640, 360));
    // In the unreadable row the file was there before the call, so setBackGroundImg deletes it
    // even when it does not load.
    QVERIFY(!QFile::exists(path));
    m_frame->onSetMaterialInfo(filled(kItemSize, kItemColour), &data);
    m_frame->resize(640, 360);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->onCalculationRect();
    QCOMPARE(m_frame->getBackGroundRect(), QRect(0, 0, 640, 360));
    QCOMPARE(m_frame->getBackgroundScale(), 1.0);

    // The item covers (0, 0)-(199, 99): the first drag tries to move it, the second to pull its
    // bottom-right corner. Neither may write to the record.
    drag(m_frame.get(), QPoint(50, 50), { QPoint(150, 100) }, QPoint(150, 100));
    drag(m_frame.get(), QPoint(199, 99), { QPoint(250, 150) }, QPoint(250, 150));

    QCOMPARE(data.m_lstMargin, (QList<int> { 0, -1, -1, 0 }));
    QCOMPARE(data.m_ItemSize, kItemSize);
    QCOMPARE(pixelAt(m_frame.get(), QPoint(5, 5)), kItemColour);
}

void TstWatermarkEditor::materialReportsItsSize_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QSize>("itemSize");
    QTest::addColumn<QSize>("reported");
    QTest::newRow("file, fixed size") << true << true << QSize(300, 150) << QSize(300, 150);
    QTest::newRow("file, the picture's size") << true << true << QSize(-1, -1) << kItemSize;
    QTest::newRow("image, fixed size") << false << true << QSize(300, 150) << QSize(300, 150);
    // One fixed side is not enough here: with the height free, both values come from the picture
    // and the 300 is not used.
    QTest::newRow("image of a text, half-fixed size") << false << false << QSize(300, -1) << kItemSize;
    // Zero counts as fixed; a negative value means free.
    QTest::newRow("image, zero size is fixed") << false << true << QSize(0, 0) << QSize(0, 0);
}

// The item's size is reported at once (the record's when fixed, else the picture's), and the
// item is placed in a later turn of the event loop.
void TstWatermarkEditor::materialReportsItsSize()
{
    QFETCH(bool, fromFile);
    QFETCH(bool, picture);
    QFETCH(QSize, itemSize);
    QFETCH(QSize, reported);
    WaterMarkData data = record({ 0, -1, -1, 0 }, itemSize);
    data.m_bPic = picture;
    m_frame = std::make_unique<WatermarkEditorFrame>(nullptr);
    m_frame->setBackGroundImg(writeCapture(kRecording), QRect(QPoint(0, 0), kRecording));
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->onCalculationRect();
    QSignalSpy sizes(m_frame.get(), &WatermarkEditorFrame::itemSizeLoaded);
    const QImage item = filled(kItemSize, kItemColour);

    if (fromFile) {
        const QString path = m_work.filePath(QStringLiteral("item.png"));
        QVERIFY(item.save(path));
        m_frame->onSetMaterialInfo(path, &data);
    } else {
        m_frame->onSetMaterialInfo(item, &data);
    }

    QCOMPARE(sizes.count(), 1);
    QCOMPARE(sizes.at(0), (QVariantList { picture, reported.width(), reported.height() }));
    // The pictures kept are not scaled: where 300 x 150 is reported, they still measure 200 x 100.
    QCOMPARE(m_frame->getOrgItemThumbDraw().size(), kItemSize);
    QCOMPARE(m_frame->getImgEditParam().size(), kItemSize);
    QVERIFY(!m_frame->isImgEditParam());
    if (!reported.isEmpty()) {
        // Nothing has run the event loop since the material was set, so the item is not placed
        // yet. QTRY_COMPARE then runs the loop until the colour appears or the time is up.
        QCOMPARE(pixelAt(m_frame.get(), QPoint(5, 5)), kCaptureColour);
        QTRY_COMPARE(pixelAt(m_frame.get(), QPoint(5, 5)), kItemColour);
    }
}

// A picture path that does not load keeps the item shown; an empty one clears it. Neither
// reports a size.
void TstWatermarkEditor::unloadablePictures()
{
    WaterMarkData data = record({ 0, -1, -1, 0 }, QSize(-1, -1));
    m_frame = std::make_unique<WatermarkEditorFrame>(nullptr);
    const QImage item = filled(kItemSize, kItemColour);
    m_frame->onSetMaterialInfo(item, &data);
    QSignalSpy sizes(m_frame.get(), &WatermarkEditorFrame::itemSizeLoaded);

    m_frame->onSetMaterialInfo(m_work.filePath(QStringLiteral("missing.png")), &data);
    QCOMPARE(m_frame->getOrgItemThumbDraw(), item);
    QCOMPARE(m_frame->getEditItemThumbDraw(), item);

    m_frame->onSetMaterialInfo(QString(), &data);
    QVERIFY(m_frame->getOrgItemThumbDraw().isNull());
    QVERIFY(m_frame->getEditItemThumbDraw().isNull());
    QCOMPARE(sizes.count(), 0);
}

void TstWatermarkEditor::effectsPicture_data()
{
    QTest::addColumn<QSize>("itemSize");
    QTest::addColumn<bool>("reports");
    QTest::newRow("the picture's own size") << QSize(-1, -1) << true;
    QTest::newRow("width free") << QSize(-1, 100) << true;
    QTest::newRow("fixed size") << kItemSize << false;
}

// The picture with its effects is shown in place of the source; only an item that takes its
// picture's size reports the new size and is placed anew.
void TstWatermarkEditor::effectsPicture()
{
    QFETCH(QSize, itemSize);
    QFETCH(bool, reports);
    WaterMarkData data = record({ 0, -1, -1, 0 }, itemSize);
    data.m_bPic = false;
    const QColor shadowColour(0x10, 0x20, 0x30);
    const QImage source = filled(kItemSize, kItemColour);
    // Larger than the 200 x 100 source, so (250, 120) lies outside the item before and is covered
    // once the item has the new size.
    const QImage withEffects = filled(QSize(260, 130), shadowColour);
    WatermarkEditorFrame* frame = showEditor(kRecording, kRecording, &data, source.size());
    QVERIFY(frame);
    QSignalSpy sizes(frame, &WatermarkEditorFrame::itemSizeLoaded);

    frame->setItemThumbDraw(withEffects);

    // True once a picture with effects is set; materialReportsItsSize finds it false after a
    // source alone. From here on getImgEditParam gives the picture with effects.
    QVERIFY(frame->isImgEditParam());
    QCOMPARE(frame->getOrgItemThumbDraw(), source);
    QCOMPARE(frame->getEditItemThumbDraw(), withEffects);
    QCOMPARE(frame->getImgEditParam(), withEffects);
    QCOMPARE(sizes.count(), reports ? 1 : 0);
    if (reports && itemSize.width() < 0 && itemSize.height() < 0) {
        QCOMPARE(sizes.at(0), (QVariantList { false, 260, 130 }));
        QTRY_COMPARE(pixelAt(frame, QPoint(250, 120)), shadowColour);
    }
}

// The preview: the item centred at the frame's size less 30 px, no handles, no mouse.
void TstWatermarkEditor::displayOnly()
{
    WaterMarkData data = record({ 0, -1, -1, 0 }, kItemSize);
    m_frame = std::make_unique<WatermarkEditorFrame>(nullptr);
    m_frame->disEnableRectItem();
    QVERIFY(!m_frame->hasMouseTracking());
    // 230 - 30 = 200 and 130 - 30 = 100, so the 40 x 20 picture is stretched five times each way,
    // with 15 px left on each side.
    m_frame->setFixedSize(230, 130);
    QSignalSpy sizes(m_frame.get(), &WatermarkEditorFrame::itemSizeLoaded);
    m_frame->onSetMaterialInfo(filled(QSize(40, 20), kItemColour), &data);
    QCOMPARE(sizes.count(), 1);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->onCalculationRect();

    drag(m_frame.get(), QPoint(100, 60), { QPoint(150, 90) }, QPoint(150, 90));

    // The item is stretched over (15, 15)-(214, 114).
    const QImage shown = m_frame->grab().toImage();
    QCOMPARE(shown.pixelColor(15, 15), kItemColour);
    QCOMPARE(shown.pixelColor(214, 114), kItemColour);
    QVERIFY(shown.pixelColor(14, 15) != kItemColour);
    QVERIFY(shown.pixelColor(215, 114) != kItemColour);
    // 2 px outside the item's corner at (15, 15), the same distance at which
    // pressSelectsWithinTheMargin finds a handle of a selected item.
    QVERIFY(shown.pixelColor(13, 13) != m_frame->property("colorPressState").value<QColor>());
    QCOMPARE(data.m_lstMargin, (QList<int> { 0, -1, -1, 0 }));
    QCOMPARE(data.m_ItemSize, kItemSize);
    // Qt sets this attribute in setCursor, so it tells whether the frame has been given a cursor
    // of its own.
    QVERIFY(!m_frame->testAttribute(Qt::WA_SetCursor));
}

void TstWatermarkEditor::okButtonAccepts_data()
{
    QTest::addColumn<QList<int>>("margins");
    QTest::addColumn<QRect>("item");
    QTest::addColumn<bool>("below");
    QTest::newRow("below the item") << kItemAt100x50 << QRect(QPoint(100, 50), kItemSize) << true;
    // A bottom margin of 20 puts the item's last row at 700: no room below.
    QTest::newRow("above the item near the bottom")
        << QList<int> { -1, -1, 20, 100 } << QRect(QPoint(100, 601), kItemSize) << false;
}

// The editor's window covers the region with the frame; a press on the drawn "OK" button,
// horizontally centred 9 px below the item (above it near the bottom), accepts it.
void TstWatermarkEditor::okButtonAccepts()
{
    QFETCH(QList<int>, margins);
    QFETCH(QRect, item);
    QFETCH(bool, below);
    WaterMarkData data = record(margins, kItemSize);
    m_dialog = std::make_unique<DlgScreenEditWaterMark>(nullptr);
    WatermarkEditorFrame* frame = m_dialog->getScreenEditWaterMarkFrame();
    frame->setBackGroundImg(writeCapture(kRecording), QRect(QPoint(0, 0), kRecording));
    frame->onSetMaterialInfo(filled(kItemSize, kItemColour), &data);
    m_dialog->setGeometry(QRect(QPoint(0, 0), kRecording));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QCOMPARE(QRect(frame->mapTo(m_dialog.get(), QPoint(0, 0)), frame->size()), m_dialog->rect());
    frame->onCalculationRect();
    const QImage button = frame->property("imgBtnOKThumb").value<QImage>();
    QVERIFY(!button.isNull());
    // 9 px of gap plus half the button's height reaches the button's middle, so a pixel of
    // rounding does not miss it. notAt is the mirrored point on the item's other side.
    const int offset = 9 + button.height() / 2;
    const QPoint shownAt(item.center().x(), below ? item.bottom() + offset : item.top() - offset);
    const QPoint notAt(item.center().x(), below ? item.top() - offset : item.bottom() + offset);
    QSignalSpy accepted(frame, &WatermarkEditorFrame::sgAcceptDlg);

    // A press where the button would be on the other side must not accept, nor keep the next press
    // from doing so.
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, notAt);
    QCOMPARE(accepted.count(), 0);
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, shownAt);

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(data.m_lstMargin, margins);
}

// Escape closes the editor accepted, once: the placement is already in the record.
void TstWatermarkEditor::escapeAccepts()
{
    m_dialog = std::make_unique<DlgScreenEditWaterMark>(nullptr);
    m_dialog->setGeometry(QRect(QPoint(0, 0), kRecording));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // finished carries the result code. A QDialog left to itself answers Escape by rejecting, so
    // the code tells the two endings apart.
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);

    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
}

int main(int argc, char** argv)
{
    // Sizes are checked at zoom 1 (96 dpi); the offscreen screen reports 100 dpi.
    qputenv("QT_FONT_DPI", "96");
    // The variable has to be set before the application is created, as Qt takes the font DPI from
    // the environment when it sets up.
    QApplication app(argc, argv);
    // Declared after app and so destroyed before it, together with any widget it still owns;
    // widgets must not outlive the QApplication.
    TstWatermarkEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_watermarkeditor.moc"
