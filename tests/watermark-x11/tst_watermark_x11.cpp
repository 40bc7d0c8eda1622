#include "RecordingWorld.h"
#include "RyResourceMgr.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "support/RecordedPictures.h"
#include "support/ShownWindows.h"
#include "support/Xdotool.h"
#include "watermark/DlgScreenEditWaterMark.h"
#include "watermark/DlgWatermarkManage.h"
#include "watermark/ShadowSetDlg.h"
#include "watermark/WaterMarkDataManage.h"
#include "watermark/WatermarkEditorFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

const QRect kRecorded(0, 0, 640, 480);

bool isTextRed(QColor colour)
{
    return colour.red() > 170 && colour.green() < 90 && colour.blue() < 90;
}

bool isShadowBlue(QColor colour)
{
    return colour.blue() > 120 && colour.red() < 90 && colour.green() < 90;
}

// The green picture at 70 %, whatever lies under it.
bool isLogoGreen(QColor colour)
{
    return colour.green() > 120 && colour.green() > colour.red() + 80 && colour.green() > colour.blue() + 80;
}

template <class T> T* shownWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Once the window manager has placed the widget's window and nothing covers the widget.
bool clickOn(QWidget* widget)
{
    const std::optional<QPoint> at = xserver::waitUntilReachable(widget);
    return at && xdotoolClick(*at);
}

// A check box takes clicks on its box and its text only: it may be wider than both.
bool clickOnBox(QCheckBox* box)
{
    const auto onBox = [box] { return box->mapToGlobal(QPoint(8, box->height() / 2)); };
    return box && QTest::qWaitFor([&] { return xserver::reachableAt(box, onBox()); }, xserver::kTimeoutMs)
        && xdotoolClick(xserver::onScreen(box, box->mapFromGlobal(onBox())));
}

// How many pixels of picture inside and outside area pass test.
QPair<int, int> countPixels(const QImage& picture, const QRect& area, bool (*test)(QColor))
{
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (test(picture.pixelColor(x, y)))
                ++(area.contains(x, y) ? inside : outside);
        }
    }
    return { inside, outside };
}

} // namespace

class TstWatermarkX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void chosenTextWatermarkIsBurnedAtItsPlace();
    void noWatermarkLeavesPictureClean();
    void watermarkPlacedInTheManagerIsBurnedThere();

private:
    // Records the region for seconds and returns the picture in its middle.
    QImage recordPicture(double seconds);

    QTemporaryDir m_work;
    std::unique_ptr<QWidget> m_backdrop;
};

void TstWatermarkX11::initTestCase()
{
    QVERIFY(m_work.isValid());
    QVERIFY(openRecordingWorld(m_work));
    // A plain grey screen under the recorded region, so only the watermark has colour.
    m_backdrop = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QPalette grey;
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_backdrop->setPalette(grey);
    m_backdrop->setAutoFillBackground(true);
    m_backdrop->setGeometry(kRecorded.adjusted(0, 0, 100, 100));
    m_backdrop->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_backdrop.get()));

    RecordParameter* parameters = RecordParameter::instance();
    parameters->setVideoRect(kRecorded);
    parameters->setVideoOpt(30, RP_H264, RP_Quality_Middle);
    parameters->setUsedVideoFmt(RP_MP4);
    parameters->setMicEnable(false);
    parameters->setSysAudioEnable(false);
}

void TstWatermarkX11::cleanupTestCase()
{
    m_backdrop.reset();
    closeRecordingWorld();
}

QImage TstWatermarkX11::recordPicture(double seconds)
{
    ScreenRecorder* recorder = ScreenRecorder::instance();
    if (!recorder->checkTempfilePath(nullptr) || !recorder->recordVideo())
        return QImage();
    const QString path = recorder->getTmpFilePath();
    recorder->start();
    QTest::qWait(int(seconds * 1000));
    recorder->stop();
    return pictureAt(path, seconds / 2);
}

void TstWatermarkX11::chosenTextWatermarkIsBurnedAtItsPlace()
{
    WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    WaterMarkData text;
    text.m_bPic = false;
    text.m_strWatermarkText = "WM";
    text.m_font.setPointSize(40);
    text.m_font.setBold(true);
    text.m_clrTextWatermark = QColor(255, 0, 0);
    text.m_shadowParam = { true, QColor(0, 0, 255), 4, 4, 2 };
    manager->m_lstWaterMarkData = { text };
    manager->m_nCurIndex = 0;
    manager->saveCurWaterMarkEditImg(0);

    QRect placed;
    QVERIFY(!manager->makeWaterMark(kRecorded.size(), placed).isEmpty());
    // Bottom right, 60 pixels in.
    QCOMPARE(placed.right(), kRecorded.right() - 59);
    QCOMPARE(placed.bottom(), kRecorded.bottom() - 59);

    const QImage picture = recordPicture(3.0);
    QCOMPARE(picture.size(), kRecorded.size());
    // Colours bleed a little through the encoder's halved colour resolution.
    const QRect around = placed.adjusted(-2, -2, 2, 2);
    const QPair<int, int> red = countPixels(picture, around, isTextRed);
    const QPair<int, int> blue = countPixels(picture, around, isShadowBlue);
    QVERIFY2(red.first > 200, qPrintable(QString::number(red.first)));
    QCOMPARE(red.second, 0);
    QVERIFY2(blue.first > 20, qPrintable(QString::number(blue.first)));
    QCOMPARE(blue.second, 0);
}

void TstWatermarkX11::noWatermarkLeavesPictureClean()
{
    WaterMarkDataManage::instance()->m_nCurIndex = -1;
    const QImage picture = recordPicture(1.0);
    QCOMPARE(picture.size(), kRecorded.size());
    QCOMPARE(countPixels(picture, QRect(), isTextRed).second, 0);
    QCOMPARE(countPixels(picture, QRect(), isShadowBlue).second, 0);
}

// A new picture watermark made in the management dialog, with shadow and opacity, placed over the
// region it will record, as a user does it with the pointer.
void TstWatermarkX11::watermarkPlacedInTheManagerIsBurnedThere()
{
    QImage logo(160, 80, QImage::Format_ARGB32);
    logo.fill(QColor(0, 200, 0));
    const QString logoPath = m_work.filePath("logo.png");
    QVERIFY(logo.save(logoPath));
    WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    manager->m_lstWaterMarkData.clear();
    manager->onLoadDefultWaterMarkData();
    manager->m_nCurIndex = -1;
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.kind == RyModalRequest::OpenFile)
            return RyModalAnswer { 1, logoPath, {} };
        if (request.kind == RyModalRequest::MessageBox)
            return RyModalAnswer { int(QDialogButtonBox::Cancel), QString(), {} };
        return std::nullopt;
    });

    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
    // The grey ground is outside the window manager's stacking: below the windows used here.
    m_backdrop->lower();
    DlgWatermarkManage dialog(nullptr);
    dialog.onInitUI();
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.move(kRecorded.right() + 200, 200); // beside the recorded region, off the grey backdrop
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto part = [&](const char* name) { return dialog.findChild<QWidget*>(QLatin1String(name)); };
    QVERIFY(clickOn(part("btnUsePng")));
    QTRY_VERIFY(part("tabPng")->isVisible());
    QVERIFY(clickOn(part("btnAdd")));
    QTRY_VERIFY(part("btnSave")->isEnabled()); // the new watermark has the picture chosen

    auto* opacity = qobject_cast<QSpinBox*>(part("spTransparency"));
    QVERIFY(clickOn(opacity));
    QVERIFY(xdotool({ "key", "ctrl+a", "type", "70" }));
    QTRY_COMPARE(opacity->value(), 70);
    QVERIFY(clickOn(part("btnShadow")));
    ShadowSetDlg* shadow = nullptr;
    QTRY_VERIFY((shadow = shownWindow<ShadowSetDlg>()) != nullptr);
    QVERIFY(clickOnBox(shadow->findChild<QCheckBox*>("checkBoxShadow")));
    QTRY_VERIFY(shadow->findChild<QCheckBox*>("checkBoxShadow")->isChecked());
    QVERIFY(xdotool({ "key", "Escape" }));
    QTRY_VERIFY(!shadow->isVisible());
    // The dialog turns the preview down while an edit waits on one of its timers.
    const auto editsDone = [&] {
        const QList<QTimer*> timers = dialog.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        return std::none_of(timers.begin(), timers.end(), [](const QTimer* timer) { return timer->isActive(); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(editsDone(), xserver::kTimeoutMs);

    // "Customize Watermark": the region is dragged out, then the watermark is moved inside it.
    QVERIFY(clickOn(part("btnPreview")));
    QTRY_VERIFY(!dialog.isVisible());
    // The selection overlay is up: the pointer's drag lands on nothing of the program's but it.
    QTRY_VERIFY_WITH_TIMEOUT(xserver::topAt(kRecorded.topLeft()) != xserver::shownAs(m_backdrop.get())
            && xserver::topAt(kRecorded.bottomRight()) != xserver::shownAs(m_backdrop.get()),
        xserver::kTimeoutMs);
    // The placement window runs modally inside the pick's own event loop: it is driven from there.
    const QPoint wanted(80, 60); // the picture's top left in the recording
    bool moved = false;
    QTimer placement;
    placement.setInterval(100);
    connect(&placement, &QTimer::timeout, [&] {
        DlgScreenEditWaterMark* host = shownWindow<DlgScreenEditWaterMark>();
        if (!host || !host->isVisible())
            return;
        placement.stop();
        WatermarkEditorFrame* editor = host->getScreenEditWaterMarkFrame();
        WaterMarkData bottomRight;
        const auto item = [editor, &bottomRight] {
            return WaterMarkDataManage::onCalculationRect(
                editor->getBackGroundRect(), editor->getImgEditParam().size(), &bottomRight);
        };
        // Shown where the program has it, on top, and laid out: the watermark lies in its region.
        if (!QTest::qWaitFor(
                [&] {
                    return xserver::reachableAt(editor, editor->mapToGlobal(item().center()))
                        && !editor->getBackGroundRect().isEmpty() && editor->getBackGroundRect().contains(item());
                },
                xserver::kTimeoutMs))
            return;
        const QPoint grab = xserver::onScreen(editor, item().center());
        moved = xdotoolDrag(grab, grab + kRecorded.topLeft() + wanted - xserver::onScreen(editor, item().topLeft()))
            && xdotool({ "key", "Escape" });
    });
    placement.start();
    QVERIFY(xdotoolDrag(kRecorded.topLeft(), kRecorded.bottomRight()));
    QTRY_VERIFY_WITH_TIMEOUT(moved && dialog.isVisible(), 20000);
    QCOMPARE(qobject_cast<QLabel*>(part("labPosInfo"))->text(),
        QStringLiteral("Top-left Display (Click the 9-Panel Grid to preset the position)"));

    QVERIFY(clickOn(part("btnApply")));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 1);
    QCOMPARE(dialog.appliedIndex(), 2);
    manager->m_nCurIndex = dialog.appliedIndex(); // as the tool strip does
    m_backdrop->raise();

    QRect placed;
    QVERIFY(!manager->makeWaterMark(kRecorded.size(), placed).isEmpty());
    QVERIFY2((placed.topLeft() - wanted).manhattanLength() <= 2,
        qPrintable(QString("%1,%2").arg(placed.x()).arg(placed.y())));
    const QImage picture = recordPicture(3.0);
    QCOMPARE(picture.size(), kRecorded.size());
    const QPair<int, int> green = countPixels(picture, placed.adjusted(-2, -2, 2, 2), isLogoGreen);
    QVERIFY2(green.first > 150 * 70, qPrintable(QString::number(green.first)));
    QCOMPARE(green.second, 0);
    RyModalAnswerer::clearAnswerer();
}

QTEST_MAIN(TstWatermarkX11)
#include "tst_watermark_x11.moc"
