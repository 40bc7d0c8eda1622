/*
 * Drags the floating panel past the screen's left edge with xdotool, then follows it as it slides
 * out, leaves its tab and returns when the pointer reaches that tab. Each step starts from the
 * position the step before it waited for.
 */
#include "app/AppStartup.h"
#include "recorder/FfFloatWindow.h"
#include "recorder/FloatWindowTab.h"
#include "support/Xdotool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

namespace {
const QPoint kShownAt(300, 300);
// A point of the panel's background, away from its buttons, far enough from its left edge for
// the pointer to take the panel past the screen's left edge.
const QPoint kGrab(20, 4);

QStringList at(const QPoint& point)
{
    return { QString::number(point.x()), QString::number(point.y()) };
}

bool movePointer(const QPoint& to)
{
    return xdotool(QStringList { "mousemove" } + at(to));
}

bool drag(const QPoint& from, const QPoint& to)
{
    // A single xdotool run with a stop half-way, so the panel sees separate moves while the button
    // is down.
    return xdotool(QStringList { "mousemove" } + at(from)
        + QStringList { "mousedown", "1", "sleep", "0.1", "mousemove" } + at((from + to) / 2)
        + QStringList { "sleep", "0.1", "mousemove" } + at(to) + QStringList { "sleep", "0.1", "mouseup", "1" });
}

} // namespace

class TstFloatWindowX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void panelDraggedPastTheEdgeSlidesOutAndBack();
};

void TstFloatWindowX11::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstFloatWindowX11::panelDraggedPastTheEdgeSlidesOutAndBack()
{
    FfFloatWindow panel;
    panel.move(kShownAt);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTRY_COMPARE_WITH_TIMEOUT(panel.pos(), kShownAt, 2000);
    // On a button the press would not take hold of the panel.
    QVERIFY(!qobject_cast<QAbstractButton*>(panel.childAt(kGrab)));

    // Adding kGrab to both ends keeps the pointer on one point of the panel: it goes from (320,
    // 304) to (7, 304) and stays on the screen while the panel's left edge reaches -13.
    const QPoint dropped(-13, kShownAt.y());
    QVERIFY(drag(kShownAt + kGrab, dropped + kGrab));
    QTRY_COMPARE_WITH_TIMEOUT(panel.pos(), dropped, 2000);
    QVERIFY(!tabShows());

    QVERIFY(movePointer(QPoint(900, 700)));
    QTRY_COMPARE_WITH_TIMEOUT(panel.pos(), QPoint(dropped.x() - panel.width(), dropped.y()), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(tabShows(), 1000);

    // findTab() cannot be null here, since tabShows() has just held.
    QVERIFY(movePointer(findTab()->geometry().center()));
    QTRY_COMPARE_WITH_TIMEOUT(panel.pos(), dropped, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!tabShows(), 1000);
}

QTEST_MAIN(TstFloatWindowX11)
#include "tst_floatwindow_x11.moc"
