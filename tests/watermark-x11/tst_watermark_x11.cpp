#include "RecordingWorld.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "support/RecordedPictures.h"
#include "watermark/WaterMarkDataManage.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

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

QTEST_MAIN(TstWatermarkX11)
#include "tst_watermark_x11.moc"
