/*
 * Qt Test cases for the ScreenRegion singleton, run against a fake engine that records calls
 * instead of drawing on a real screen. A test calls the singleton or fires an engine callback,
 * then checks outcomes such as the calls the engine received, the signals on SignalsTransfer and
 * the rectangle kept in the settings. The singletons are shared by the whole process, so init()
 * resets that world before a test and cleanup() after it. A spy has to be created before the
 * action it observes, since it records just the later emissions.
 */
#include "RecorderTestSupport.h"
#include "foundation/SignalsTransfer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Rectangle of the latest request to create a box, or a default CRect when none was made. Moving
// an existing box goes through setRect and does not show up here.
CRect lastCropRect()
{
    const QList<EngineCall> calls = FakeEngine::instance().calls(QStringLiteral("scShowScreenCropBox"));
    return calls.isEmpty() ? CRect() : calls.last().args.at(0).value<CRect>();
}

// Reads the region from the settings, so a test can tell what was persisted from what the
// singleton holds in memory. A missing value converts to a null QRect, for which isValid() is
// false; permissionGuide() relies on that.
QRect storedLastRegion()
{
    return RySettings::applicationParam(QStringLiteral("VideoLast/VideoRect")).toRect();
}

// Number of fake engine objects of this class still alive, which shows both leaks and a needless
// second object.
int live(const char* className)
{
    return FakeEngine::instance().liveObjects(QString::fromLatin1(className));
}
} // namespace

class TstScreenRegion : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boxHasEvenSidesAndStoresLastRegion_data();
    void boxHasEvenSidesAndStoresLastRegion();
    void boxKeepsRatioWhenAsked();
    void shownBoxIsMovedNotRecreated();
    void showAgainUsesCurrentRegion();
    void showingTheBoxEndsTheSelection();
    void hideReleasesBoth();
    void permissionGuide_data();
    void permissionGuide();
    void dragEndsInSelectedRegion_data();
    void dragEndsInSelectedRegion();
    void dragStartHidesMainWindow();
    void selectionReportsItsRectangle();
    void closedSelectionShowsWindowAgain();
    void releaseFreesEngineObjects();

private:
    // One test object serves all the slots, so this folder is shared by the tests of the run.
    QTemporaryDir m_work;
};

void TstScreenRegion::init()
{
    resetRecorderWorld(m_work);
    setTwoDisplays();
    // Answer 2 counts as granted, so the other tests reach the box without a guide;
    // permissionGuide() overrides it row by row.
    FakeEngine::instance().setResult(QStringLiteral("RequestPermissionScreenCapture"), 2);
}

void TstScreenRegion::cleanup()
{
    resetRecorderWorld(m_work);
}

void TstScreenRegion::boxHasEvenSidesAndStoresLastRegion_data()
{
    QTest::addColumn<QRect>("asked");
    QTest::addColumn<QRect>("boxRegion"); // x, y, width, height of the engine's rectangle
    QTest::addColumn<QRect>("stored");
    // Odd sides are rounded down, 101 to 100 and 75 to 74, while the corner stays.
    QTest::newRow("odd sides") << QRect(10, 20, 101, 75) << QRect(10, 20, 100, 74) << QRect(10, 20, 100, 74);
    QTest::newRow("even sides") << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480);
    // The box may be tiny; what is stored is a region the recorder can take.
    QTest::newRow("tiny") << QRect(300, 300, 33, 33) << QRect(300, 300, 32, 32) << QRect(300, 300, 64, 64);
    // The box may hang over the edge, but the stored region is pushed back with its size kept:
    // 1620 + 300 = 1920 and 880 + 200 = 1080, so it ends on the right and bottom edges of the
    // display.
    QTest::newRow("off the display") << QRect(1800, 1000, 301, 200) << QRect(1800, 1000, 300, 200)
                                     << QRect(1620, 880, 300, 200);
}

void TstScreenRegion::boxHasEvenSidesAndStoresLastRegion()
{
    QFETCH(QRect, asked);
    QFETCH(QRect, boxRegion);
    QFETCH(QRect, stored);
    ScreenRegion::instance()->showRegionBox(asked);
    const CRect box = lastCropRect();
    // CRect holds four edges and takes fractions, so the sides are computed as differences and
    // converted before the comparison with a QRect.
    QCOMPARE(QRect(int(box.left), int(box.top), int(box.right - box.left), int(box.bottom - box.top)), boxRegion);
    QCOMPARE(storedLastRegion(), stored);
    QCOMPARE(ScreenRegion::instance()->resultRegion(), stored);
    QVERIFY(ScreenRegion::instance()->hasScreenRegion());
}

void TstScreenRegion::boxKeepsRatioWhenAsked()
{
    RecordParameter::instance()->setKeepRatio(true);
    ScreenRegion::instance()->showRegionBox(QRect(0, 0, 1280, 720));
    const EngineCall call = FakeEngine::instance().calls(QStringLiteral("scShowScreenCropBox")).last();
    // mid(1) drops the rectangle and leaves the ratio flag with its two sides, which arrive as
    // 1280 and 720, not reduced to 16 and 9.
    QCOMPARE(call.args.mid(1), (QVariantList { true, 1280, 720 }));
}

void TstScreenRegion::shownBoxIsMovedNotRecreated()
{
    ScreenRegion* region = ScreenRegion::instance();
    region->showRegionBox(QRect(0, 0, 200, 100));
    region->showRegionBox(QRect(50, 60, 301, 201));
    FakeEngine& engine = FakeEngine::instance();
    QCOMPARE(engine.callCount(QStringLiteral("scShowScreenCropBox")), 1);
    const QList<EngineCall> moves = engine.calls(QStringLiteral("CScreenCropBoxObject::setRect"));
    QCOMPARE(moves.size(), 1);
    // The move follows the same rounding as a new box: 301 x 201 becomes 300 x 200, so the edges
    // are 50 + 300 = 350 and 60 + 200 = 260.
    QCOMPARE(moves.first().args.first().value<CRect>(), (CRect { 50, 60, 350, 260 }));
    QCOMPARE(live("CScreenCropBoxObject"), 1);
}

void TstScreenRegion::showAgainUsesCurrentRegion()
{
    ScreenRegion* region = ScreenRegion::instance();
    region->showRegionBox(QRect(10, 10, 200, 100));
    region->showRegionBox(); // already shown: nothing
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scShowScreenCropBox")), 1);
    region->hideRegionBox();
    // Hiding destroys the box but keeps the region, so the call without an argument creates a new
    // box from 10, 10 with the edges 10 + 200 = 210 and 10 + 100 = 110.
    region->showRegionBox();
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scShowScreenCropBox")), 2);
    QCOMPARE(lastCropRect(), (CRect { 10, 10, 210, 110 }));
}

void TstScreenRegion::showingTheBoxEndsTheSelection()
{
    ScreenRegion* region = ScreenRegion::instance();
    region->startSelect();
    // A second start during a selection must leave one capture object, not two.
    region->startSelect();
    QCOMPARE(live("CImageCaptureObject"), 1);
    region->showRegionBox(QRect(0, 0, 100, 100));
    QCOMPARE(live("CImageCaptureObject"), 0);
}

void TstScreenRegion::hideReleasesBoth()
{
    ScreenRegion* region = ScreenRegion::instance();
    region->showRegionBox(QRect(0, 0, 100, 100));
    // The selection has to start after the box: showRegionBox() ends a running selection, and
    // hideRegionBox() would then have just the box to release.
    region->startSelect();
    region->hideRegionBox();
    QCOMPARE(live("CScreenCropBoxObject"), 0);
    QCOMPARE(live("CImageCaptureObject"), 0);
}

void TstScreenRegion::permissionGuide_data()
{
    // before and afterGuide are the engine's answers to the permission request, 2 for granted and
    // 1 for denied; guides is the number of guide dialogs expected.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("afterGuide");
    QTest::addColumn<int>("guides");
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("granted, no guide") << 2 << 2 << 0 << true;
    QTest::newRow("granted in the guide") << 1 << 2 << 1 << true;
    QTest::newRow("still denied") << 1 << 1 << 1 << false;
}

// The answerer plays the user in the guide: it changes the engine's answer while the dialog counts
// as open, so the box appears just when the permission is looked up again after the dialog closes.
void TstScreenRegion::permissionGuide()
{
    QFETCH(int, before);
    QFETCH(int, afterGuide);
    QFETCH(int, guides);
    QFETCH(bool, boxShown);
    FakeEngine::instance().setResult(QStringLiteral("RequestPermissionScreenCapture"), before);
    RecordParameter::instance()->setVideoEnable(true);
    int guidesShown = 0;
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.dialogClass != QLatin1String("DlgSetPermissions"))
            return std::nullopt;
        ++guidesShown;
        // Asked again while the guide is open: no second guide.
        ScreenRegion::instance()->showRegionBox(QRect(0, 0, 300, 300));
        // Changed after the nested request above, which therefore still meets the denied state.
        FakeEngine::instance().setResult(QStringLiteral("RequestPermissionScreenCapture"), afterGuide);
        return RyModalAnswer { 0, QString(), {} };
    });
    SignalsTransfer* hub = SignalsTransfer::instance();
    QSignalSpy videoEnable(hub, &SignalsTransfer::toSetVideoEnable);
    QSignalSpy hidden(hub, &SignalsTransfer::toHideMainWindow);
    QSignalSpy shown(hub, &SignalsTransfer::toShowWindowAndRegion);

    ScreenRegion::instance()->showRegionBox(QRect(0, 0, 200, 200));

    QCOMPARE(guidesShown, guides);
    // The main window makes way for the guide and comes back after it, once per guide; without a
    // guide neither signal is sent.
    QCOMPARE(hidden.size(), guides);
    QCOMPARE(shown.size(), guides);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scShowScreenCropBox")), boxShown ? 1 : 0);
    // A lasting denial switches video recording off, both by signal and in the parameter, and
    // leaves no region in the settings.
    QCOMPARE(videoEnable.size(), boxShown ? 0 : 1);
    QCOMPARE(RecordParameter::instance()->getVideoEnable(), boxShown);
    QCOMPARE(storedLastRegion().isValid(), boxShown);
    // The box takes the outer request of 200 x 200, not the 300 x 300 asked for while the guide
    // was open.
    if (boxShown)
        QCOMPARE(lastCropRect(), (CRect { 0, 0, 200, 200 }));
}

void TstScreenRegion::dragEndsInSelectedRegion_data()
{
    QTest::addColumn<CRect>("dragged");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("moved") << CRect { 100, 200, 740, 680 } << QRect(100, 200, 640, 480);
    // A 30 x 30 drag is raised to the 64 x 64 minimum, with its corner kept.
    QTest::newRow("too small widened") << CRect { 100, 100, 130, 130 } << QRect(100, 100, 64, 64);
    // The 300 x 200 size is kept and the corner moves: x from -50 to 0, y from 1000 to 1080 - 200
    // = 880.
    QTest::newRow("partly outside") << CRect { -50, 1000, 250, 1200 } << QRect(0, 880, 300, 200);
}

void TstScreenRegion::dragEndsInSelectedRegion()
{
    QFETCH(CRect, dragged);
    QFETCH(QRect, expected);
    ScreenRegion::instance()->showRegionBox(QRect(0, 0, 200, 200));
    CScreenCropCallback* crop = FakeEngine::instance().callbacks().crop;
    QVERIFY(crop);
    QSignalSpy ended(SignalsTransfer::instance(), &SignalsTransfer::endSelectRegion);
    // Both callbacks come from a foreign thread, in the order of a real drag. The lambda copies
    // the pointer and the rectangle, so it does not depend on this stack frame.
    FakeEngine::fireFromThread([crop, dragged] {
        crop->OnScreenRectChanged(dragged);
        crop->OnEndDrag();
    });
    // The signal may need this thread's event loop to get through; QTRY_COMPARE keeps the loop
    // running until it arrives or the wait times out.
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toRect(), expected);
    QCOMPARE(ScreenRegion::instance()->resultRegion(), expected);
}

void TstScreenRegion::dragStartHidesMainWindow()
{
    ScreenRegion::instance()->showRegionBox(QRect(0, 0, 200, 200));
    QSignalSpy hide(SignalsTransfer::instance(), &SignalsTransfer::toHideMainWindow);
    // Called on the test's own thread, so the signal is counted right away without waiting.
    FakeEngine::instance().callbacks().crop->OnBeginDrag();
    QCOMPARE(hide.size(), 1);
}

void TstScreenRegion::selectionReportsItsRectangle()
{
    ScreenRegion::instance()->startSelect();
    CImageCaptureCallback* capture = FakeEngine::instance().callbacks().imageCapture;
    QVERIFY(capture);
    QSignalSpy ended(SignalsTransfer::instance(), &SignalsTransfer::endSelectRegion);
    QVERIFY(capture->OnScreenSelCompleted(CRect { 300.6, 200.2, 1100.9, 700.7 }));
    QCOMPARE(ended.size(), 1);
    // Fractions are cut, not rounded: the corner 300.6, 200.2 becomes 300, 200, and the extent of
    // 800.3 by 500.5 becomes 800 by 500.
    QCOMPARE(ended.first().first().toRect(), QRect(300, 200, 800, 500));
}

void TstScreenRegion::closedSelectionShowsWindowAgain()
{
    ScreenRegion::instance()->startSelect();
    QSignalSpy shown(SignalsTransfer::instance(), &SignalsTransfer::toShowWindowAndRegion);
    QSignalSpy ended(SignalsTransfer::instance(), &SignalsTransfer::endSelectRegion);
    FakeEngine::instance().callbacks().imageCapture->OnClose();
    QCOMPARE(shown.size(), 1);
    // Closing chooses nothing, so listeners must not be handed a rectangle.
    QCOMPARE(ended.size(), 0);
}

void TstScreenRegion::releaseFreesEngineObjects()
{
    ScreenRegion::instance()->showRegionBox(QRect(0, 0, 200, 200));
    ScreenRegion::instance()->startSelect();
    ScreenRegion::release();
    // The counts come from the fake engine, which outlives the released ScreenRegion.
    QCOMPARE(live("CScreenCropBoxObject"), 0);
    QCOMPARE(live("CImageCaptureObject"), 0);
}

QTEST_MAIN(TstScreenRegion)
#include "tst_screenregion.moc"
