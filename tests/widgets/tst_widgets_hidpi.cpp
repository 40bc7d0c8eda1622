/*
 * Runs the switch button and the permission guide at a scale factor of 2 and checks that they show
 * the double-size pictures. The factor is set before the application object exists, and the first
 * slot loads the skin and confirms the ratio, on which both tests rest.
 */
#include "RyResourceMgr.h"
#include "foundation/DlgSetPermissions.h"
#include "foundation/widgets/FfSwitchButton.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Runs on a screen with device pixel ratio 2, where the sharper "@2x" pictures are read.
class TstWidgetsHiDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void switchReadsRetinaPicture();
    void guideReadsRetinaPictures();
};

void TstWidgetsHiDpi::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin("default"));
    RyResourceMgr::setCurrentLanguage("en");
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TstWidgetsHiDpi::switchReadsRetinaPicture()
{
    QTemporaryDir dir;
    QImage picture(104, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(dir.filePath("track.on.png")));
    picture.fill(Qt::green);
    // The property names track.on.png, so finding this file means the name is cut at its first dot
    // before "@2x.png" is added. Green shows that this picture was read, red that the plain one
    // was.
    QVERIFY(picture.save(dir.filePath("track@2x.png")));

    FfSwitchButton button;
    button.setProperty("onType", dir.filePath("track.on.png"));
    button.setBtnChecked(true);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::qWait(250);
    const QImage shown = button.grab().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 2, 1), QColor(Qt::green));
}

void TstWidgetsHiDpi::guideReadsRetinaPictures()
{
    DlgSetPermissions guide;
    guide.setshowGuide(Privacy_Camera, true);
    // The skin's pictures are 200 x 125, their "@2x" files twice that.
    const QPixmap prompt = guide.findChild<QLabel*>("lblSysPic3")->pixmap(Qt::ReturnByValue);
    QCOMPARE(prompt.size(), QSize(400, 250));
    QCOMPARE(guide.findChild<QLabel*>("lblSysPic2_R")->pixmap(Qt::ReturnByValue).size(), QSize(400, 250));
}

int main(int argc, char** argv)
{
    // Qt reads the variable while QApplication is constructed, so setting it later would leave the
    // ratio unchanged.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TstWidgetsHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgets_hidpi.moc"
