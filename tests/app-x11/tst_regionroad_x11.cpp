#include "RoadTestSupport.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "foundation/Utils.h"
#include "foundation/XcbUtils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/VideoRecCtlWdg.h"
#include "region/RegionFrame.h"
#include "support/ShownWindows.h"
#include "support/Xdotool.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QX11Info>
#include <QtTest>

#include <memory>

namespace {
// Where the X server shows the window: its native window's origin on the root window, its size.
QRect shownOnScreen(QWidget* window)
{
    xcb_connection_t* connection = QX11Info::connection();
    const XcbReplyPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(connection,
        xcb_translate_coordinates(connection, xcb_window_t(window->winId()), QX11Info::appRootWindow(), 0, 0),
        nullptr));
    return origin ? QRect(QPoint(origin->dst_x, origin->dst_y), window->size()) : QRect();
}
} // namespace

// A region dragged out with the real pointer on the real selection overlay, through the panel to
// the region box and the recorded file; the control bar beside it as assistive tools find it.
class TstRegionRoadX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void draggedRegionIsShownAndRecordedAtOneSize_data();
    void draggedRegionIsShownAndRecordedAtOneSize();
    void controlBarButtonsAreFoundWhereTheyAreShown();

private:
    template <class T = QWidget> T* find(const char* name) const { return panelChild<T>(m_frame.get(), name); }
    // Video mode with the display and no sound.
    void chooseVideo();

    QTemporaryDir m_work;
    std::unique_ptr<MainWindowBase> m_frame;
};

void TstRegionRoadX11::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstRegionRoadX11::init()
{
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentDataTag())));
    QFile::remove(RySettings::storePath());
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    m_frame = std::make_unique<MainWindowBase>();
    // Beside the area the drags cover: the overlay lies below the program's windows.
    m_frame->move(1400, 40);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TstRegionRoadX11::cleanup()
{
    m_frame.reset();
}

void TstRegionRoadX11::chooseVideo()
{
    QTest::mouseClick(find("frmChoseVideo"), Qt::LeftButton);
    find<FfSwitchButton>("btnUseDisplay")->setBtnChecked(true);
    find<FfSwitchButton>("btnUseAudio")->setBtnChecked(false);
    find<FfSwitchButton>("btnUseMic")->setBtnChecked(false);
}

void TstRegionRoadX11::draggedRegionIsShownAndRecordedAtOneSize_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("region");
    QTest::newRow("down and right") << QPoint(300, 200) << QPoint(940, 680) << QRect(300, 200, 640, 480);
    QTest::newRow("up and left") << QPoint(940, 680) << QPoint(300, 200) << QRect(300, 200, 640, 480);
    // The box and the encoders take even sides: the odd pixel goes everywhere alike.
    QTest::newRow("odd sides") << QPoint(301, 201) << QPoint(942, 682) << QRect(301, 201, 640, 480);
}

void TstRegionRoadX11::draggedRegionIsShownAndRecordedAtOneSize()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, region);
    chooseVideo();

    // "Select region/window" of the Custom menu.
    find<QAction>("actionsleect")->trigger();
    QTRY_VERIFY(shownTopLevel(QStringLiteral("Selection")));
    QVERIFY(QTest::qWaitForWindowExposed(shownTopLevel(QStringLiteral("Selection"))));
    QVERIFY(xdotoolDrag(from, to));
    QTRY_VERIFY(!shownTopLevel(QStringLiteral("Selection")));

    QTRY_COMPARE(find<QSpinBox>("editWidth")->value(), region.width());
    QCOMPARE(find<QSpinBox>("editHeight")->value(), region.height());
    QCOMPARE(RecordParameter::instance()->getVideoRect(), region);
    auto* box = qobject_cast<screencast::RegionFrame*>(shownTopLevel(QStringLiteral("Region")));
    QVERIFY(box);
    QCOMPARE(box->region(), region);

    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->checkTempfilePath(nullptr));
    QVERIFY(recorder->recordVideo());
    const QString path = recorder->getTmpFilePath();
    recorder->start();
    QTest::qWait(1500);
    recorder->stop();
    QCOMPARE(Utils::getVideoRect(path).size(), region.size());
}

void TstRegionRoadX11::controlBarButtonsAreFoundWhereTheyAreShown()
{
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);
    chooseVideo();
    find<QSpinBox>("editWidth")->setValue(640);
    find<QSpinBox>("editHeight")->setValue(360);
    // The record button takes the click on its picture.
    QTest::mouseClick(find("frmGif")->findChild<QLabel*>(), Qt::LeftButton);
    // The bar shows when the recording starts, half a second after the click.
    VideoRecCtlWdg* bar = nullptr;
    QTRY_VERIFY((bar = topLevel<VideoRecCtlWdg>()) != nullptr);
    const auto misplaced = [bar] {
        const QRect shown = shownOnScreen(bar);
        QStringList wrong;
        if (QAccessible::queryAccessibleInterface(bar)->rect() != shown)
            wrong << QStringLiteral("the bar");
        for (QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
            const QRect real(shown.topLeft() + button->mapTo(bar, QPoint(0, 0)), button->size());
            const QAccessibleInterface* found = QAccessible::queryAccessibleInterface(button);
            const QRect reported = found->rect();
            if (button->isVisible() && (reported != real || !shown.contains(reported)))
                wrong << button->objectName();
            // A picture-only button is found by name, so it needs one besides its tooltip.
            if (button->isVisible() && found->text(QAccessible::Name).trimmed().isEmpty())
                wrong << button->objectName() + QStringLiteral(" (no name)");
        }
        return wrong.join(QLatin1Char(' '));
    };
    // Waited for while the window manager places the bar beside the region.
    QTRY_COMPARE_WITH_TIMEOUT(misplaced(), QString(), 5000);
    // The drawing tools make the bar taller and move it.
    QTest::mouseClick(bar->findChild<QAbstractButton*>(QStringLiteral("btnEdit")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(misplaced(), QString(), 5000);
}

QTEST_MAIN(TstRegionRoadX11)
#include "tst_regionroad_x11.moc"
