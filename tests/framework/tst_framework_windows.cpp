/*
 * Checks the window base class, the slider and the scroll area by driving real widgets and reading
 * back their state. Frame turns the base class hooks into plain fields, so a test chooses a hook's
 * answer by setting a field before the call. AboutPlacer plays the program's side and reports
 * which widget it was handed. Each test builds its own widgets, and the slider and scroll area
 * tests wait until their window is exposed before they act on it.
 */
#include "RyAutoMoveScrollArea.h"
#include "RyMainWindowBase.h"
#include "RySlider.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Passes the widget it receives out through a pointer to the test's own variable, because the
// frame takes ownership of this object and the test keeps no handle on it.
class AboutPlacer : public RyCommonMainWindowInt {
public:
    explicit AboutPlacer(QWidget** placed)
        : m_placed(placed)
    {
    }
    void controlAboutDlg(QWidget* aboutContents) override { *m_placed = aboutContents; }

private:
    QWidget** m_placed;
};

// Returning true from the about hook stops the dialog. Returning true from the title hook makes
// the frame use the generated text.
class Frame : public RyMainWindowBase {
public:
    bool vetoAbout = false;
    QString title;

protected:
    bool derivedProcShowAboutDialog() override { return vetoAbout; }
    bool derivedProcGenerateWindowTitle(QString& generated) override
    {
        // With no title set, the output stays untouched and false tells the base class to use its
        // own title.
        if (title.isEmpty())
            return false;
        generated = title;
        return true;
    }
};
} // namespace

class TestRyWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void programMenusReachTheFrame();
    void aboutGoesThroughTheProgramUnlessVetoed();
    void titleHookDecidesTheTitle();
    void defaultPositionCentresTheFrame();
    void sliderJumpsToTheClick();
    void scrollAreaBringsASectionIntoView();
};

void TestRyWindows::initTestCase()
{
    // Registers the compiled resources explicitly, which Qt requires when they sit in a static
    // library, since the linker may otherwise drop them. The macro works only outside a namespace.
    Q_INIT_RESOURCE(resources);
}

void TestRyWindows::programMenusReachTheFrame()
{
    QMenuBar programBar;
    Frame frame;
    // Must come first: the application menu used as the parent of the new action is expected to
    // exist after this call. The action is added before postCreateDerivedMainWindow to show that
    // the later step keeps it.
    frame.appendStandardMenus(&programBar);
    QVERIFY(frame.applicationMenu());
    auto* preferences = new QAction("Preference", frame.applicationMenu());
    frame.applicationMenu()->addAction(preferences);
    frame.postCreateDerivedMainWindow(true, true, &programBar);

    // Compares QAction pointers in order, so the frame has to show the program's own menus and not
    // copies of them.
    QCOMPARE(frame.menuBar()->actions(), programBar.actions());
    QVERIFY(frame.applicationMenu()->actions().contains(preferences));
    QVERIFY(frame.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    auto* title = new QLabel("title contents");
    frame.setCustomTitleContents(title);
    // A label without a parent would return itself from window(), so this proves that it was
    // placed inside the frame.
    QCOMPARE(title->window(), &frame);
}

void TestRyWindows::aboutGoesThroughTheProgramUnlessVetoed()
{
    Frame frame;
    QWidget* placed = nullptr;
    frame.setRyCommonMainWindowInt(std::make_unique<AboutPlacer>(&placed));

    frame.vetoAbout = true;
    frame.showAboutDialog();
    // The hook answered true, so the placer was never reached and the pointer is still null.
    QVERIFY(!placed);

    frame.vetoAbout = false;
    frame.showAboutDialog();
    QVERIFY(placed);
    // The widget is examined after showAboutDialog has returned, so that call must not block and
    // the dialog must outlive it.
    QDialog* about = qobject_cast<QDialog*>(placed->parentWidget());
    QVERIFY(about);
    QVERIFY(qobject_cast<QLabel*>(placed)->text().contains("Vuviro Vudorave"));
}

void TestRyWindows::titleHookDecidesTheTitle()
{
    Frame kept;
    kept.postCreateDerivedMainWindow(true, false, nullptr);
    QCOMPARE(kept.windowTitle(), QStringLiteral("Vuviro Vudorave"));

    Frame own;
    own.title = "Recorder";
    own.postCreateDerivedMainWindow(true, false, nullptr);
    QCOMPARE(own.windowTitle(), QStringLiteral("Recorder"));
}

void TestRyWindows::defaultPositionCentresTheFrame()
{
    Frame frame;
    frame.resize(400, 300);
    frame.loadDefaultWindowPos(0, 0, true);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(frame.geometry().center(), area.center());

    frame.loadDefaultWindowPos(10, 20, false);
    // With false as the last argument the numbers are offsets from the top left of the available
    // area, which need not be 0,0 when a panel takes up a screen edge.
    QCOMPARE(frame.pos(), area.topLeft() + QPoint(10, 20));
}

void TestRyWindows::sliderJumpsToTheClick()
{
    RySlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(400, 30);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy moved(&slider, &QAbstractSlider::actionTriggered);

    // Taking the pixel from the slider itself keeps the test independent of the style's handle
    // size; converting it back must give 75 again.
    const int target = slider.rangeValueToPixelPos(75);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(target, 15));
    QCOMPARE(slider.value(), 75);
    QCOMPARE(slider.pixelPosToRangeValue(target), 75);
    QCOMPARE(moved.count(), 1);

    // A click where the value already is changes nothing (the handle is there: a normal press).
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(target, 15));
    QCOMPARE(slider.value(), 75);

    // Aims at the position of 10, far from the handle, so a right click treated as a jump would
    // change the value.
    QTest::mouseClick(&slider, Qt::RightButton, Qt::NoModifier, QPoint(slider.rangeValueToPixelPos(10), 15));
    QCOMPARE(slider.value(), 75);
}

void TestRyWindows::scrollAreaBringsASectionIntoView()
{
    RyAutoMoveScrollArea area;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    QList<QWidget*> sections;
    for (int i = 0; i < 5; ++i) {
        auto* section = new QLabel(QString("section %1").arg(i));
        section->setFixedHeight(300);
        layout->addWidget(section);
        sections.append(section);
    }
    area.setWidget(page);
    area.resize(300, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // Three sections of 300 pixels lie above this one, so it starts at least 900 pixels down, well
    // outside an area 400 high, until the area scrolls.
    area.ensureWidgetVisible(sections.at(3), 0, 0);
    // Expressed in viewport coordinates, so the scroll offset is already included. Partial overlap
    // with the viewport is enough to pass.
    const QRect shown(sections.at(3)->mapTo(area.viewport(), QPoint(0, 0)), sections.at(3)->size());
    QVERIFY(area.viewport()->rect().intersects(shown));
}

QTEST_MAIN(TestRyWindows)
#include "tst_framework_windows.moc"
