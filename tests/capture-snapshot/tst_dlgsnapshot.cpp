/*
 * Runs the screenshot dialog against a fake engine that records calls and returns preset results.
 * A test starts a capture with start(), then plays the engine's part by calling the registered
 * callback, for example to report a finished selection. The dialog's answer is read from its
 * signals, its position and the recorded engine calls. start() has to come before a selection,
 * because the callback is reached through the engine once the capture has been asked for. The
 * clock is fixed, so the names of saved pictures are known.
 */
#include "FakeEngine.h"
#include "app/AppStartup.h"
#include "capture/DlgSnapshot.h"
#include "capture/FfColor.h"
#include "foundation/Clock.h"
#include "foundation/Utils.h"
#include "platform/framework/RySettings.h"
#include "recorder/DeviceManager.h"
#include "recorder/RecordParameter.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The right edge is left plus width, so it is exclusive: a display at 1920 that is 1280 wide ends
// at 3200. Scale 1.0 keeps engine and widget coordinates the same.
DisplayInfo display(const QString& name, double left, double width, double height)
{
    DisplayInfo info;
    info.name = name;
    info.bounds = CRect { left, 0, left + width, height };
    info.scaleFactor = 1.0;
    return info;
}

FakeEngine& engine()
{
    return FakeEngine::instance();
}

// The callback object the engine would call. The tests use it directly, which makes them act as
// the engine.
CImageCaptureCallback* capture()
{
    return engine().callbacks().imageCapture;
}

// Counts the releases of a capture recorded by the fake engine; the tests expect 1 after an
// ending, whatever caused it.
int releases()
{
    return engine().callCount(QStringLiteral("CImageCaptureObject::release"));
}

// Lists the recorded canvas calls in order, without their class prefix, so
// "CScreenCanvasObject::undo" becomes "undo". Calls to other engine objects are left out.
QStringList canvasCalls()
{
    QStringList names;
    for (const QString& name : engine().callNames()) {
        if (name.startsWith(QLatin1String("CScreenCanvasObject::")))
            names.append(name.mid(int(qstrlen("CScreenCanvasObject::"))));
    }
    return names;
}

} // namespace

class TstDlgSnapshot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectionRectangles();
    void placement_data();
    void placement();
    void toolbarKeepsItsPlaceWhenItsSizeChanges();
    void toolButtonsStayPutWhenAToolShowsItsSettings_data();
    void toolButtonsStayPutWhenAToolShowsItsSettings();
    void canvasStartOrder_data();
    void canvasStartOrder();
    void canvasCommandsNeedACapture();
    void formats_data();
    void formats();
    void fullScreenSelectsTheWholeDisplay();
    void regionPick_data();
    void regionPick();
    void everyEndReleasesTheCaptureOnce_data();
    void everyEndReleasesTheCaptureOnce();
    void pinHandsThePictureOn();
    void noCaptureNoToolbar();

private:
    // Builds a new dialog and asks it for a capture. The result is also kept in m_dialog, which
    // owns it, so the returned pointer must not be deleted or used after cleanup().
    DlgSnapshot* start(bool regionPick = false);
    void select(const CRect& displayRect) { capture()->OnScreenSelCompleted(displayRect); }
    QToolButton* button(const char* name) const { return m_dialog->findChild<QToolButton*>(QLatin1String(name)); }
    FfColor* toolbar() const { return m_dialog->findChild<FfColor*>(QStringLiteral("frmEdit")); }

    QTemporaryDir m_work;
    std::unique_ptr<DlgSnapshot> m_dialog;
};

void TstDlgSnapshot::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstDlgSnapshot::init()
{
    RecordParameter::release();
    DeviceManager::release();
    engine().reset();
    // The settings file is named after the test function. Data rows of one function therefore
    // share a file, while different functions do not.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    engine().setDisplays({ display(QStringLiteral("Main"), 0, 1920, 1080) });
    // Gives the name stem "Snapshot_26-12-13_09-08-07" that formats() looks for.
    Clock::setFixedNow(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
}

void TstDlgSnapshot::cleanup()
{
    m_dialog.reset();
    Clock::setFixedNow(std::nullopt);
}

DlgSnapshot* TstDlgSnapshot::start(bool regionPick)
{
    // On a second start() within a test, the new dialog is built before the assignment destroys
    // the old one. The old one is gone by the time the capture below is created.
    m_dialog = std::make_unique<DlgSnapshot>(nullptr, regionPick);
    // A region pick never shows the dialog. Otherwise it is shown and hidden again before the
    // capture starts, and a completed selection is what brings it back.
    if (!regionPick) {
        m_dialog->show();
        m_dialog->hide();
    }
    m_dialog->createImageCapture();
    return m_dialog.get();
}

void TstDlgSnapshot::selectionRectangles()
{
    // A completed selection's exclusive edges step back a pixel; a size change keeps them.
    start(true);
    QSignalSpy picked(m_dialog.get(), &DlgSnapshot::cusSnapshotSave);
    select(CRect { 100.7, 50.2, 400.9, 300.0 });
    QCOMPARE(picked.size(), 1);
    // The fractions are dropped first, then the right and bottom edges step back: 400.9 becomes
    // 400 and then 399, 300 becomes 299. Left and top are only cut, 100.7 to 100.
    QCOMPARE(picked.at(0).at(1).toRect(), QRect(QPoint(100, 50), QPoint(399, 299)));

    start(false);
    select(CRect { 0, 0, 10, 10 });
    const QSize toolbar = m_dialog->size();
    // The same numbers now arrive as a size change. The right edge stays at 1400 and the bottom at
    // 300, so the toolbar goes to x = 1400 minus its width and y = 300.
    capture()->OnSizeChanged(CRect { 100.7, 50.2, 1400.9, 300.0 });
    QCOMPARE(m_dialog->pos(), QPoint(1400 - toolbar.width(), 300));
}

void TstDlgSnapshot::placement_data()
{
    QTest::addColumn<QList<DisplayInfo>>("displays");
    QTest::addColumn<int>("useDisplay");
    QTest::addColumn<QRect>("selection"); // display coordinates, exclusive edges
    QTest::addColumn<QString>("expected"); // where the toolbar's top-left corner goes

    const QList<DisplayInfo> one { display(QStringLiteral("Main"), 0, 1920, 1080) };
    const QList<DisplayInfo> two { display(QStringLiteral("Main"), 0, 1920, 1080),
        display(QStringLiteral("Side"), 1920, 1280, 1024) };
    QTest::newRow("below, right-aligned") << one << 0 << QRect(500, 200, 1200, 400) << "right-below";
    // This selection ends at 700 + 380 = 1080, the bottom of the display, which leaves no room
    // below it.
    QTest::newRow("above when below would reach the bottom") << one << 0 << QRect(500, 700, 1200, 380) << "right-above";
    // It starts at 20 and also ends at 1080, so neither side has room and the toolbar is laid over
    // the selection, at the top of the screen.
    QTest::newRow("top of the screen when above would leave it")
        << one << 0 << QRect(500, 20, 1200, 1060) << "right-top";
    // The selection is only 40 wide at the left edge. Aligning the toolbar to its right side would
    // push it off the display, so it starts at the left edge instead.
    QTest::newRow("never left of the screen") << one << 0 << QRect(0, 200, 40, 100) << "left-below";
    // The selection is given relative to the second display, while the toolbar's position is
    // global; the display's left edge of 1920 has to be added.
    QTest::newRow("a display off the origin") << two << 1 << QRect(100, 100, 1100, 200) << "right-below";
}

void TstDlgSnapshot::placement()
{
    QFETCH(QList<DisplayInfo>, displays);
    QFETCH(int, useDisplay);
    QFETCH(QRect, selection);
    QFETCH(QString, expected);
    engine().setDisplays(displays);
    // The display is chosen by index and by name. Both are set to the same one, and before
    // start(), so that the dialog opens with the choice already made.
    DeviceManager::instance()->setUseDisplay(useDisplay);
    RecordParameter::instance()->setUseDisplayName(displays.at(useDisplay).name);
    start();
    select(CRect { double(selection.x()), double(selection.y()), double(selection.x() + selection.width()),
        double(selection.y() + selection.height()) });
    QVERIFY(m_dialog->isVisible());
    QVERIFY(button("btnSaveToDisc")->isEnabled());

    // Example for the first row: the selection covers x 500 to 1699 and y 200 to 599 with
    // inclusive corners, so the toolbar belongs at x = 1699 minus its width and y = 599.
    const int left = int(displays.at(useDisplay).bounds.left);
    // The selection on the screen, inclusive corners.
    const QRect screen = selection.translated(left, 0);
    // The size is read after the selection, when the toolbar is on screen with the size it was
    // placed by.
    const QSize size = m_dialog->size();
    QPoint at;
    if (expected.startsWith(QLatin1String("left")))
        at.setX(left);
    else
        at.setX(screen.right() - size.width());
    if (expected.endsWith(QLatin1String("below")))
        at.setY(screen.bottom());
    else if (expected.endsWith(QLatin1String("above")))
        at.setY(screen.top() - size.height());
    else
        at.setY(0);
    QCOMPARE(m_dialog->pos(), at);
}

void TstDlgSnapshot::toolbarKeepsItsPlaceWhenItsSizeChanges()
{
    start();
    select(CRect { 300, 200, 1800, 600 });
    const int right = m_dialog->geometry().right();
    // For the right edge to hold, the toolbar has to move left by the same 40 pixels it grows.
    m_dialog->resize(m_dialog->width() + 40, m_dialog->height());
    // Waits instead of comparing at once, so a move made later from the event loop is accepted
    // too.
    QTRY_COMPARE(m_dialog->geometry().right(), right);
    // The selection's exclusive bottom edge of 600 gives 599, and the change in width must not
    // touch it.
    QCOMPARE(m_dialog->y(), 599);
}

void TstDlgSnapshot::toolButtonsStayPutWhenAToolShowsItsSettings_data()
{
    QTest::addColumn<QRect>("selection"); // display coordinates, exclusive edges, on a 1920 x 1080 display
    QTest::newRow("below the selection") << QRect(300, 200, 900, 400);
    QTest::newRow("at the right edge") << QRect(1000, 200, 920, 400);
    QTest::newRow("above, at the bottom edge") << QRect(300, 700, 900, 380);
    QTest::newRow("at the bottom right corner") << QRect(1000, 700, 920, 380);
    // Room is missing both below and above here, so the toolbar lies over the selection.
    QTest::newRow("the whole screen") << QRect(0, 0, 1920, 1080);
}

void TstDlgSnapshot::toolButtonsStayPutWhenAToolShowsItsSettings()
{
    QFETCH(QRect, selection);
    start();
    select(CRect { double(selection.x()), double(selection.y()), double(selection.x() + selection.width()),
        double(selection.y() + selection.height()) });
    // Lets pending layout work and moves finish, so the positions noted next are the settled ones.
    QCoreApplication::processEvents();
    QVector<QPair<QAbstractButton*, QPoint>> shown;
    for (QAbstractButton* button : m_dialog->findChildren<QAbstractButton*>()) {
        // Only buttons visible before a tool is chosen are tracked; those that belong to a tool's
        // settings may come and go.
        if (button->isVisible())
            shown.append({ button, button->mapToGlobal(QPoint(0, 0)) });
    }
    // With an empty or nearly empty list the loops below would pass without checking anything.
    QVERIFY(shown.size() > 10);

    // Every tool shows settings; a pointer that chose one must still be on it, and on the others.
    for (const char* tool :
        { "btnRect", "btnEclips", "btnLine", "btnArrow", "btnBrush", "btnText", "btnBlur", "btnNumber", "btnErase" }) {
        toolbar()->findChild<QAbstractButton*>(QLatin1String(tool))->click();
        QCoreApplication::processEvents();
        // Positions are compared with those from before the first click, not the previous one, so
        // small shifts cannot add up unnoticed over the nine tools.
        for (const auto& [button, at] : shown) {
            QVERIFY2(button->mapToGlobal(QPoint(0, 0)) == at,
                qPrintable(QStringLiteral("%1 moved when %2 was chosen").arg(button->objectName(), tool)));
        }
    }
}

void TstDlgSnapshot::canvasStartOrder_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QVariantList>("arguments"); // of the calls before start
    const QString font = canvasFontFamily();
    // Colours are passed as 32-bit numbers with alpha in the top byte: FF for opaque, then red,
    // green and blue.
    const quint32 red = 0xFFFF0000;
    const quint32 white = 0xFFFFFFFF;
    // A callout: its number first, its disc in the background colour and its number in the pen colour.
    QTest::newRow("callout") << "btnNumber"
                             << QStringList { "setNumber", "setPenSize", "setColor", "setBackgroundColor",
                                    "setFontFamily", "start" }
                             << QVariantList { 0, 12.0, white, red, font, int(Canvas_Number) };
    // A text is sized by the font size, not by a pen width.
    QTest::newRow("text") << "btnText"
                          << QStringList { "setPenSize", "setColor", "setBackgroundColor", "setFontFamily", "start" }
                          << QVariantList { 16.0, red, white, font, int(Canvas_Text) };
    // The slim arrow is 2 wide, and the pen colour goes to setColor. For a callout the two colours
    // change places.
    QTest::newRow("arrow") << "btnArrow"
                           << QStringList { "setPenSize", "setColor", "setBackgroundColor", "setFontFamily", "start" }
                           << QVariantList { 2.0, red, white, font, int(Canvas_Arrow) };
}

void TstDlgSnapshot::canvasStartOrder()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, calls);
    QFETCH(QVariantList, arguments);
    start();
    select(CRect { 100, 100, 600, 400 });
    // Forgets the calls made by the start and the selection, so the lists below hold only what the
    // tool click causes.
    engine().clearCalls();
    toolbar()->findChild<QAbstractButton*>(tool)->click();

    QCOMPARE(canvasCalls(), calls);
    const QList<EngineCall> made = engine().calls();
    QVariantList passed;
    for (const EngineCall& call : made) {
        // A call without arguments adds an empty value instead of being skipped, which keeps the
        // positions here in step with the call names.
        if (call.name.startsWith(QLatin1String("CScreenCanvasObject::")))
            passed.append(call.args.value(0));
    }
    // Comparing as text evens out number types: a double 12.0 and an int 12 both read "12". The
    // last expected entry is the shape handed to start.
    for (int i = 0; i < arguments.size(); ++i)
        QCOMPARE(passed.at(i).toString(), arguments.at(i).toString());
    // The canvas is asked for once and then used for the whole series of calls.
    QCOMPARE(engine().callCount(QStringLiteral("CImageCaptureObject::canvas")), 1);
}

void TstDlgSnapshot::canvasCommandsNeedACapture()
{
    start();
    select(CRect { 100, 100, 600, 400 });
    QSignalSpy blurs(toolbar(), &FfColor::blurChanged);
    for (const char* action : { "btnUndo", "btnRedo", "btnClear" })
        toolbar()->findChild<QAbstractButton*>(QLatin1String(action))->click();
    // The slider starts at 10, so 4 is a change and reaches the engine as the new blur value; 6
    // further down is a change again.
    toolbar()->findChild<QSlider*>(QStringLiteral("sliderBlur"))->setValue(4);
    QCOMPARE(canvasCalls(), (QStringList { "undo", "redo", "clear" }));
    QCOMPARE(engine().calls(QStringLiteral("CImageCaptureObject::blur")).value(0).args, QVariantList { 4 });

    // The canvas callout count steps the toolbar's number without announcing the tool again.
    engine().callbacks().canvas->OnNumberChanged(1);
    QCOMPARE(toolbar()->numberNumber(), 1);

    // Ends the capture while the toolbar lives on. Its buttons still work and send their signals,
    // so the dialog has to drop them.
    m_dialog->deleteObjCapture();
    // Clears after the capture is gone, so the calls of its own ending do not count against the
    // empty list expected below.
    engine().clearCalls();
    toolbar()->findChild<QAbstractButton*>(QStringLiteral("btnUndo"))->click();
    toolbar()->findChild<QAbstractButton*>(QStringLiteral("btnRect"))->click();
    toolbar()->findChild<QSlider*>(QStringLiteral("sliderBlur"))->setValue(6);
    QVERIFY(engine().callNames().isEmpty());
}

void TstDlgSnapshot::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("imageType");
    QTest::newRow("GIF") << int(RP_GIF) << ".gif"
                         << "GIF (*.gif)" << int(ImageFile_GIF);
    QTest::newRow("PNG") << int(RP_PNG) << ".png"
                         << "PNG (*.png)" << int(ImageFile_PNG);
    QTest::newRow("JPG") << int(RP_JPG) << ".jpg"
                         << "JPEG (*.jpg *.jpeg)" << int(ImageFile_JPG);
    QTest::newRow("BMP") << int(RP_BMP) << ".bmp"
                         << "BMP (*.bmp)" << int(ImageFile_BMP);
    QTest::newRow("TIFF") << int(RP_TIFF) << ".tiff"
                          << "TIFF (*.tiff)" << int(ImageFile_TIFF);
    // A second JPEG format with an image type of its own. It shares the extension and the filter
    // with the first.
    QTest::newRow("second JPEG") << 16 << ".jpg"
                                 << "JPEG (*.jpg *.jpeg)" << int(ImageFile_JPG2);
    // A format that is no image format still saves, as PNG.
    QTest::newRow("MP4 falls back to PNG") << int(RP_MP4) << ".png"
                                           << "PNG (*.png)" << int(ImageFile_PNG);
}

void TstDlgSnapshot::formats()
{
    QFETCH(int, format);
    QFETCH(QString, extension);
    QFETCH(QString, filter);
    QFETCH(int, imageType);
    // Set before the dialog is built, so that the format is in place for the whole capture.
    RecordParameter::instance()->setUsedImgFmt(RP_Format(format));
    start();
    select(CRect { 100, 100, 600, 400 });
    QSignalSpy saved(m_dialog.get(), &DlgSnapshot::pictureSave);
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    button("btnSaveToDisc")->click();

    const QString path = Utils::getRecorderTmpRoot() + QStringLiteral("/Snapshot_26-12-13_09-08-07") + extension;
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), path);
    QCOMPARE(saved.at(0).at(1).toString(), filter);
    // The engine writes the file itself: it gets the image type first and the full path second,
    // the same path the signal reports.
    QCOMPARE(
        engine().calls(QStringLiteral("CImageCaptureObject::save")).value(0).args, (QVariantList { imageType, path }));
    QVERIFY(QFile::exists(path));
    // Saving only hides the dialog and does not finish it, unlike a copy or a close. The receiver
    // of the signal still has the picture to handle.
    QVERIFY(finished.isEmpty());
    QVERIFY(m_dialog->isHidden());
    // Some rows produce the same path, such as both JPEG rows or PNG and the MP4 fallback. A file
    // left over would let the next row's existence check pass without a save.
    QFile::remove(path);
}

void TstDlgSnapshot::fullScreenSelectsTheWholeDisplay()
{
    start();
    select(CRect { 100, 100, 600, 400 });
    button("btnFull")->click();
    const QList<EngineCall> selects = engine().calls(QStringLiteral("CImageCaptureObject::select"));
    QCOMPARE(selects.size(), 1);
    const CRect rect = selects.at(0).args.at(0).value<CRect>();
    // The display's full bounds go to the engine as they are, with exclusive edges and no pixel
    // taken off.
    QCOMPARE(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)), QRectF(0, 0, 1920, 1080));
}

void TstDlgSnapshot::regionPick_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("pictureKept");
    QTest::newRow("picked") << "pick" << true;
    QTest::newRow("the save fails") << "fail" << false;
    QTest::newRow("Escape on the overlay") << "cancel" << false;
}

void TstDlgSnapshot::regionPick()
{
    QFETCH(QString, how);
    QFETCH(bool, pictureKept);
    const QString path = Utils::getAppDataLocation() + QStringLiteral("/cussnapshot.png");
    QFile old(path);
    // An empty file from an "earlier" pick is laid down first. If the save fails, it must be gone
    // afterwards, or it could be taken for the new picture.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    start(true);
    QSignalSpy picked(m_dialog.get(), &DlgSnapshot::cusSnapshotSave);
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    // The save runs as soon as the selection completes, so the failure has to be arranged before
    // it.
    if (how == QLatin1String("fail"))
        engine().setResult(QStringLiteral("CImageCaptureObject::save"), -1);
    if (how == QLatin1String("cancel"))
        capture()->OnClose();
    else
        select(CRect { 10, 20, 110, 220 });

    // The signal comes exactly once in each case. A failed or cancelled pick reports an empty
    // path, so the receiver is not left waiting.
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.at(0).at(0).toString(), pictureKept ? path : QString());
    // On Escape no save was tried, so nothing is claimed about the old file.
    if (how != QLatin1String("cancel"))
        QCOMPARE(QFile::exists(path), pictureKept);
    QVERIFY(m_dialog->isHidden());
    // The close requests of a region pick are not its to honour.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    m_dialog->OnClose();
    // The release may come later from the event loop, so it is waited for. The pause after it
    // gives a second release time to appear before the count is checked again.
    QTRY_COMPARE(releases(), 1);
    QTest::qWait(20);
    QCOMPARE(releases(), 1);
    QVERIFY(finished.isEmpty());
    QCOMPARE(picked.size(), 1);
}

void TstDlgSnapshot::everyEndReleasesTheCaptureOnce_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("finishes");
    QTest::newRow("Copy") << "btnCopy" << true;
    QTest::newRow("Close") << "btnClose" << true;
    QTest::newRow("Escape") << "Escape" << true;
    QTest::newRow("the overlay closed") << "overlay" << true;
    QTest::newRow("Pin") << "btnPainToScreen" << true;
    // Save and deletion release the capture without the finished signal; the other endings send it
    // once.
    QTest::newRow("Save") << "btnSaveToDisc" << false;
    QTest::newRow("a failed save") << "failedSave" << true;
    QTest::newRow("the dialog deleted") << "delete" << false;
}

void TstDlgSnapshot::everyEndReleasesTheCaptureOnce()
{
    QFETCH(QString, end);
    QFETCH(bool, finishes);
    start();
    select(CRect { 100, 100, 600, 400 });
    // A tool is active when the ending comes, so the canvas is in use and not just the capture.
    toolbar()->findChild<QAbstractButton*>(QStringLiteral("btnRect"))->click();
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    if (end == QLatin1String("Escape")) {
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    } else if (end == QLatin1String("overlay")) {
        capture()->OnClose();
    } else if (end == QLatin1String("failedSave")) {
        engine().setResult(QStringLiteral("CImageCaptureObject::save"), -1);
        button("btnSaveToDisc")->click();
    } else if (end == QLatin1String("delete")) {
        // Destroying the dialog has to release the capture as well. m_dialog is null from here on,
        // which the last block checks for.
        m_dialog.reset();
    } else {
        // The remaining data rows hold the object name of the button to click.
        button(qPrintable(end))->click();
    }
    QCOMPARE(releases(), 1);
    // Checks that no capture is still alive, which the number of release calls alone would not
    // show.
    QCOMPARE(engine().liveObjects(QStringLiteral("CImageCaptureObject")), 0);
    QCOMPARE(finished.size(), finishes ? 1 : 0);
    // Endings that finish the dialog give result 0, which is QDialog::Rejected, even after a
    // successful copy.
    if (finishes)
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
    if (end == QLatin1String("btnCopy"))
        QCOMPARE(engine().callCount(QStringLiteral("CImageCaptureObject::copy")), 1);
    // Nothing further reaches a released capture.
    if (m_dialog) {
        // A further close and a direct request to drop the capture must both find nothing left to
        // release.
        button("btnClose")->click();
        m_dialog->deleteObjCapture();
    }
    QCOMPARE(releases(), 1);
}

void TstDlgSnapshot::pinHandsThePictureOn()
{
    start();
    select(CRect { 100, 100, 600, 400 });
    QSignalSpy pinned(m_dialog.get(), &DlgSnapshot::paintToScreen);
    button("btnPainToScreen")->click();
    QCOMPARE(pinned.size(), 1);
    // The picture is 16 x 16 although the selection measures 500 x 300: it is read back from what
    // the engine saved, not made from the selection.
    QCOMPARE(pinned.at(0).at(0).value<QImage>().size(), QSize(16, 16));
    QCOMPARE(engine().calls(QStringLiteral("CImageCaptureObject::save")).value(0).args.value(0), QVariant(0));

    // A pin whose picture could not be written ends without one.
    start();
    select(CRect { 100, 100, 600, 400 });
    // Here the failure is a positive result, where other tests use -1, so anything but 0 from the
    // save has to count as failed.
    engine().setResult(QStringLiteral("CImageCaptureObject::save"), 1);
    QSignalSpy notPinned(m_dialog.get(), &DlgSnapshot::paintToScreen);
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    button("btnPainToScreen")->click();
    QVERIFY(notPinned.isEmpty());
    // The dialog still finishes once, so a failed pin does not leave the user inside the
    // screenshot.
    QCOMPARE(finished.size(), 1);
}

void TstDlgSnapshot::noCaptureNoToolbar()
{
    // Must come before start(), which is where the capture is requested.
    engine().setFactoryFails(QStringLiteral("CreateImageCapture"));
    start();
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    QVERIFY(m_dialog->isHidden());
    // Without a capture, Save has nothing to save: it ends the screenshot rather than hand on a
    // file that is not there.
    QSignalSpy saved(m_dialog.get(), &DlgSnapshot::pictureSave);
    // Calls the slot directly, since the toolbar with its Save button stays hidden when there is
    // no capture.
    m_dialog->onSave();
    QVERIFY(saved.isEmpty());
    // The spy was set up after start(), so this one signal is the answer to Save and not to the
    // failed creation.
    QCOMPARE(finished.size(), 1);
}

QTEST_MAIN(TstDlgSnapshot)
#include "tst_dlgsnapshot.moc"
