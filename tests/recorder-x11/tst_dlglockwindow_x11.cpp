/*
 * Opens the window picker over windows of its own program and of another one, and checks what its
 * list offers and what its preview paints. A test sets the window mode in RecordParameter before
 * it makes the picker, then openPicker() puts the picker at a fixed place that covers
 * m_behindPicker. Rows are found by the window id they carry, and the preview is refreshed by
 * calling onTimerOut() directly and read back with grab(). Lists and previews are polled, since
 * windows appear on the X server with some delay.
 */
#include "RecordingWorld.h"
#include "engine/ScreenCast.h"
#include "recorder/DlgLockWindow.h"
#include "support/XTestWindow.h"
#include "windows/WindowComposition.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QColor kWindowColour(220, 30, 30);

bool isColour(QRgb pixel, const QColor& colour)
{
    // For kWindowColour this accepts red from 181 up and green and blue up to 69, which keeps it
    // apart from black.
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40
        && qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// Where a point of the screen lands in the preview, which fits the display into the view.
QPoint inPreview(const QPoint& onScreen, const QSize& screen, const QSize& view)
{
    // The rest of the view is split evenly into margins. A 1920 x 1080 screen in an 800 x 600 view
    // becomes 800 x 450 with its origin at (0, 75), so the point (960, 540) lands on (400, 300).
    const QSize fitted = screen.scaled(view, Qt::KeepAspectRatio);
    const QPoint origin((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2);
    return origin
        + QPoint(onScreen.x() * fitted.width() / screen.width(), onScreen.y() * fitted.height() / screen.height());
}

QList<int> listedIds(const QListWidget* rows)
{
    QList<int> ids;
    for (int row = 0; row < rows->count(); ++row)
        ids.append(rows->item(row)->data(Qt::UserRole).toInt());
    return ids;
}

// Shows the picker where the tests look for it, above the other windows, in the mode it was made in.
bool openPicker(DlgLockWindow& picker)
{
    // This spans x 40 to 1271 and y 60 to 881: it covers the window behind the picker at (400,
    // 300) and leaves the test windows at x = 1400 and beyond uncovered.
    picker.setGeometry(40, 60, 1232, 822);
    picker.show();
    picker.raise();
    if (!QTest::qWaitForWindowExposed(&picker))
        return false;
    picker.initModeSelected();
    return true;
}

} // namespace

class TstDlgLockWindowX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void previewShowsWhatTheRecordingTakes();
    void listsHoldNoneOfTheProgramsOwnWindows();
    void coveredWindowIsShownPlain();

private:
    QTemporaryDir m_work;
    // Another program's window where the picker will cover it. Open for the whole run: a window
    // made after one was closed may get its id while the window manager still holds the old one.
    std::unique_ptr<XTestWindow> m_behindPicker;
};

void TstDlgLockWindowX11::initTestCase()
{
    QVERIFY(openRecordingWorld(m_work));
    // The mask drops the alpha byte that rgb() adds, leaving 0xdc1e1e. QByteArrayLiteral takes its
    // length from the literal, so the zero bytes inside the name stay part of it.
    m_behindPicker = std::make_unique<XTestWindow>(nullptr, QRect(400, 300, 360, 240),
        QByteArrayLiteral("Window behind the picker"), QByteArrayLiteral("behind\0Behind\0"), 4646,
        kWindowColour.rgb() & 0xffffff);
    QVERIFY(m_behindPicker->isOpen());
    m_behindPicker->map();
    QTRY_VERIFY(IsWindowVisible(m_behindPicker->id()));
}

void TstDlgLockWindowX11::cleanupTestCase()
{
    // The window was opened inside the recording world, so it is closed before that world is.
    m_behindPicker.reset();
    closeRecordingWorld();
}

void TstDlgLockWindowX11::previewShowsWhatTheRecordingTakes()
{
    // Another program's window: the program's own are not offered alone.
    XTestWindow coloured(nullptr, QRect(1450, 200, 360, 240), QByteArrayLiteral("Coloured test window"),
        QByteArrayLiteral("colouredtest\0Colouredtest\0"), 4343, kWindowColour.rgb() & 0xffffff);
    QVERIFY(coloured.isOpen());
    coloured.map();
    // X ids use at most 29 bits, so they fit the int that the rows hold.
    const int colouredId = int(coloured.id());

    RecordParameter::instance()->setWindowModle(WindowModle_Single);
    DlgLockWindow picker(nullptr);
    QVERIFY(openPicker(picker));
    auto* rows = picker.findChild<QListWidget*>(QStringLiteral("listWdgWindow"));
    auto* view = picker.findChild<QWidget*>(QStringLiteral("imageViewWidget"));
    // Each call paints anew without waiting for the picker's own timer, and grab() renders the
    // view itself, whatever may cover it on the screen.
    const auto preview = [&picker, view] {
        picker.onTimerOut();
        return view->grab().toImage();
    };
    // Gives -1 while the window is not listed. The wait below then takes its second branch, where
    // the comma expression rebuilds the list and yields false, so the next try looks at fresh
    // rows.
    const auto rowOf = [rows](int id) {
        for (int row = 0; row < rows->count(); ++row) {
            if (rows->item(row)->data(Qt::UserRole).toInt() == id)
                return row;
        }
        return -1;
    };

    // One window: the preview is that window alone.
    QTRY_VERIFY(rowOf(colouredId) >= 0 || (picker.initWindowList(), false));
    rows->setCurrentRow(rowOf(colouredId));
    QTRY_VERIFY(isColour(preview().pixel(view->width() / 2, view->height() / 2), kWindowColour));

    // All but some windows: the whole display, without the picker and without the checked window.
    picker.findChild<QAbstractButton*>(QStringLiteral("btnExclude"))->click();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The window manager may have moved the window from where it was asked to be, so its present
    // rectangle is used.
    const CRect colouredRect = GetWindowRect(quint32(colouredId));
    const QPoint colouredCentre(
        int(colouredRect.left + colouredRect.right) / 2, int(colouredRect.top + colouredRect.bottom) / 2);
    const QPoint colouredSpot = inPreview(colouredCentre, screen, view->size());
    const QWidget* list = rows->viewport();
    const QPoint pickerSpot
        = inPreview(list->mapToGlobal(QPoint(list->width() / 2, list->height() / 2)), screen, view->size());
    QImage shown;
    // The picture is assigned inside the condition, so shown still holds the one that passed and
    // the picker check below looks at that same picture. The inner parentheses keep the macro from
    // splitting at the comma.
    QTRY_VERIFY((shown = preview(), isColour(shown.pixel(colouredSpot), kWindowColour)));
    QVERIFY2(isColour(shown.pixel(pickerSpot), Qt::black), "the picker shows inside its own preview");

    auto* box = qobject_cast<QCheckBox*>(rows->itemWidget(rows->item(rowOf(colouredId))));
    QVERIFY(box);
    box->setChecked(true);
    QTRY_VERIFY((shown = preview(), isColour(shown.pixel(colouredSpot), Qt::black)));
    QVERIFY(isColour(shown.pixel(pickerSpot), Qt::black));
}

void TstDlgLockWindowX11::listsHoldNoneOfTheProgramsOwnWindows()
{
    const int other = int(m_behindPicker->id());
    QWidget ownWindow;
    ownWindow.setWindowTitle(QStringLiteral("Webcam Recorder"));
    ownWindow.setGeometry(1400, 600, 400, 300);
    ownWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ownWindow));

    RecordParameter::instance()->setWindowModle(WindowModle_Single);
    DlgLockWindow picker(nullptr);
    QVERIFY(openPicker(picker));
    auto* rows = picker.findChild<QListWidget*>(QStringLiteral("listWdgWindow"));
    const QList<int> own { int(picker.winId()), int(ownWindow.winId()) };

    for (const char* mode : { "btnSingle", "btnExclude", "btnInclude" }) {
        picker.findChild<QAbstractButton*>(QLatin1String(mode))->click();
        // Waiting for the other program's window shows that this mode's list has been filled; in
        // an empty list the missing own windows would prove nothing.
        QTRY_VERIFY2(listedIds(rows).contains(other) || (picker.initWindowList(), false), mode);
        for (const int id : own)
            QVERIFY2(!listedIds(rows).contains(id), qPrintable(QStringLiteral("%1 lists %2").arg(mode).arg(id)));
    }
}

void TstDlgLockWindowX11::coveredWindowIsShownPlain()
{
    // Under the picker: the screen holds the picker's pixels where the window is.
    const int covered = int(m_behindPicker->id());
    RecordParameter::instance()->setWindowModle(WindowModle_Single);
    DlgLockWindow picker(nullptr);
    QVERIFY(openPicker(picker));
    auto* rows = picker.findChild<QListWidget*>(QStringLiteral("listWdgWindow"));
    auto* view = picker.findChild<QWidget*>(QStringLiteral("imageViewWidget"));
    QTRY_VERIFY(listedIds(rows).contains(covered) || (picker.initWindowList(), false));
    rows->setCurrentRow(listedIds(rows).indexOf(covered));

    const QColor plain(screencast::kCoveredWindowColour);
    QImage shown;
    // The centre is polled with the colour tolerance until the covered window is drawn. The spots
    // below are then read from that same picture and must match exactly.
    QTRY_VERIFY((picker.onTimerOut(), shown = view->grab().toImage(),
        isColour(shown.pixel(view->width() / 2, view->height() / 2), plain)));
    // Plain all over: none of the picker's own pixels in it.
    for (const QPoint& spot : { QPoint(view->width() / 3, view->height() / 2),
             QPoint(view->width() / 2, view->height() / 3), QPoint(2 * view->width() / 3, 2 * view->height() / 3) })
        QCOMPARE(shown.pixelColor(spot), plain);
}

QTEST_MAIN(TstDlgLockWindowX11)
#include "tst_dlglockwindow_x11.moc"
