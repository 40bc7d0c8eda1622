#include "RecordingWorld.h"
#include "engine/ScreenCast.h"
#include "recorder/DlgLockWindow.h"
#include "support/XTestWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QColor kWindowColour(220, 30, 30);

bool isColour(QRgb pixel, const QColor& colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40
        && qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// Where a point of the screen lands in the preview, which fits the display into the view.
QPoint inPreview(const QPoint& onScreen, const QSize& screen, const QSize& view)
{
    const QSize fitted = screen.scaled(view, Qt::KeepAspectRatio);
    const QPoint origin((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2);
    return origin
        + QPoint(onScreen.x() * fitted.width() / screen.width(), onScreen.y() * fitted.height() / screen.height());
}

} // namespace

class TstDlgLockWindowX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void previewShowsWhatTheRecordingTakes();

private:
    QTemporaryDir m_work;
};

void TstDlgLockWindowX11::initTestCase()
{
    QVERIFY(openRecordingWorld(m_work));
}

void TstDlgLockWindowX11::cleanupTestCase()
{
    closeRecordingWorld();
}

void TstDlgLockWindowX11::previewShowsWhatTheRecordingTakes()
{
    // Another program's window: the program's own are not offered alone.
    XTestWindow coloured(nullptr, QRect(1450, 200, 360, 240), QByteArrayLiteral("Coloured test window"),
        QByteArrayLiteral("colouredtest\0Colouredtest\0"), 4343, kWindowColour.rgb() & 0xffffff);
    QVERIFY(coloured.isOpen());
    coloured.map();
    const int colouredId = int(coloured.id());

    RecordParameter::instance()->setWindowModle(WindowModle_Single);
    DlgLockWindow picker(nullptr);
    picker.setGeometry(40, 60, 1232, 822);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.initModeSelected();
    auto* rows = picker.findChild<QListWidget*>(QStringLiteral("listWdgWindow"));
    auto* view = picker.findChild<QWidget*>(QStringLiteral("imageViewWidget"));
    const auto preview = [&picker, view] {
        picker.onTimerOut();
        return view->grab().toImage();
    };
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
    const CRect colouredRect = GetWindowRect(quint32(colouredId));
    const QPoint colouredCentre(
        int(colouredRect.left + colouredRect.right) / 2, int(colouredRect.top + colouredRect.bottom) / 2);
    const QPoint colouredSpot = inPreview(colouredCentre, screen, view->size());
    const QWidget* list = rows->viewport();
    const QPoint pickerSpot
        = inPreview(list->mapToGlobal(QPoint(list->width() / 2, list->height() / 2)), screen, view->size());
    QImage shown;
    QTRY_VERIFY((shown = preview(), isColour(shown.pixel(colouredSpot), kWindowColour)));
    QVERIFY2(isColour(shown.pixel(pickerSpot), Qt::black), "the picker shows inside its own preview");

    auto* box = qobject_cast<QCheckBox*>(rows->itemWidget(rows->item(rowOf(colouredId))));
    QVERIFY(box);
    box->setChecked(true);
    QTRY_VERIFY((shown = preview(), isColour(shown.pixel(colouredSpot), Qt::black)));
    QVERIFY(isColour(shown.pixel(pickerSpot), Qt::black));
}

QTEST_MAIN(TstDlgLockWindowX11)
#include "tst_dlglockwindow_x11.moc"
