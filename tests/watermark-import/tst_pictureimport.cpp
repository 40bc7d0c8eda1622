#include "support/TestFiles.h"
#include "watermark/PictureImport.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture of size in one colour, saved at path in the format its suffix names.
void writePicture(const QString& path, QSize size, QColor colour = Qt::darkCyan)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY2(picture.save(path), qPrintable(path));
}

QByteArray svg(QSize size)
{
    return QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                   "<rect width=\"%1\" height=\"%2\" fill=\"#c03030\"/></svg>")
        .arg(size.width())
        .arg(size.height())
        .toUtf8();
}

// jpeg with an Exif segment right after its start marker that holds only the orientation tag.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray exif("Exif\0\0", 6);
    QDataStream out(&exif, QIODevice::Append);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData("MM", 2);
    out << quint16(42) << quint32(8); // the first directory follows the header
    out << quint16(1); // one entry: orientation, one SHORT, value left-aligned in its four bytes
    out << quint16(0x0112) << quint16(3) << quint32(1) << orientation << quint16(0);
    out << quint32(0); // no next directory

    QByteArray segment("\xFF\xE1", 2);
    QDataStream length(&segment, QIODevice::Append);
    length << quint16(exif.size() + 2);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

QColor colourAt(const QString& path, QPoint point)
{
    return QImage(path).pixelColor(point);
}

// Each channel within tolerance: the pictures pass through lossy scaling and JPEG.
bool isNear(QColor actual, QColor expected)
{
    constexpr int kTolerance = 40;
    return qAbs(actual.red() - expected.red()) <= kTolerance && qAbs(actual.green() - expected.green()) <= kTolerance
        && qAbs(actual.blue() - expected.blue()) <= kTolerance;
}

} // namespace

class TstPictureImport : public QObject {
    Q_OBJECT
private slots:
    void init();

    void storedSizeFitsLargePictures_data();
    void storedSizeFitsLargePictures();
    void importCopiesSmallAndScalesLargePictures_data();
    void importCopiesSmallAndScalesLargePictures();
    void rotatedJpegIsStoredUpright_data();
    void rotatedJpegIsStoredUpright();
    void unreadablePictureWritesNothing();
    void damagedLargePictureFallsBackToChosenFile();
    void unwritableTargetFallsBackToChosenFile_data();
    void unwritableTargetFallsBackToChosenFile();
    void existingTargetIsReplacedButNeverTheChosenFile_data();
    void existingTargetIsReplacedButNeverTheChosenFile();
    void smallSvgIsCopied();
    void largeSvgIsStoredAsPngBesideTarget();

private:
    QString inDir(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstPictureImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstPictureImport::storedSizeFitsLargePictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("4K") << QSize(3840, 2160) << QSize(1920, 1080);
    QTest::newRow("wide") << QSize(4000, 1000) << QSize(1920, 480);
    QTest::newRow("tall") << QSize(1000, 4000) << QSize(270, 1080);
    // Both ratios are below one: whole-number division would call them equal and pick the height.
    QTest::newRow("slightly wider than the box") << QSize(2000, 1100) << QSize(1920, 1056);
    QTest::newRow("exactly the box") << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("one column more") << QSize(1921, 1080) << QSize(1920, 1079);
    // Fewer pixels than the box holds: kept, although wider than it.
    QTest::newRow("long but few pixels") << QSize(4000, 500) << QSize(4000, 500);
    QTest::newRow("strip keeps one row") << QSize(300000, 10) << QSize(1920, 1);
    // width x height does not fit an int.
    QTest::newRow("huge") << QSize(50000, 50000) << QSize(1080, 1080);
}

void TstPictureImport::storedSizeFitsLargePictures()
{
    QFETCH(QSize, size);
    QFETCH(QSize, stored);
    QCOMPARE(PictureImport::storedSize(size), stored);
}

void TstPictureImport::importCopiesSmallAndScalesLargePictures_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("4K PNG") << "png" << QSize(3840, 2160) << QSize(1920, 1080);
    QTest::newRow("4K JPEG") << "jpg" << QSize(3840, 2160) << QSize(1920, 1080);
    QTest::newRow("wide PNG") << "png" << QSize(4000, 1000) << QSize(1920, 480);
    QTest::newRow("tall JPEG") << "jpg" << QSize(1000, 4000) << QSize(270, 1080);
    QTest::newRow("slightly wider PNG") << "png" << QSize(2000, 1100) << QSize(1920, 1056);
    QTest::newRow("one column more BMP") << "bmp" << QSize(1921, 1080) << QSize(1920, 1079);
    QTest::newRow("exactly the box PNG") << "png" << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("small JPEG") << "jpg" << QSize(400, 300) << QSize(400, 300);
}

void TstPictureImport::importCopiesSmallAndScalesLargePictures()
{
    QFETCH(QString, suffix);
    QFETCH(QSize, size);
    QFETCH(QSize, stored);
    const QString chosen = inDir("chosen." + suffix);
    writePicture(chosen, size);
    const QString target = inDir("WaterMark." + suffix);

    const PictureImport::Result result = PictureImport::import(chosen, target);

    QVERIFY(result.readable);
    QCOMPARE(result.path, target);
    QImageReader reader(target);
    QCOMPARE(reader.size(), stored);
    QCOMPARE(reader.format(), QImageReader(chosen).format());
    if (stored == size)
        QCOMPARE(testfiles::readFile(target), testfiles::readFile(chosen));
    else
        QVERIFY(isNear(colourAt(target, QPoint(stored.width() / 2, stored.height() / 2)), Qt::darkCyan));
    QVERIFY(QFile::exists(chosen));
}

void TstPictureImport::rotatedJpegIsStoredUpright_data()
{
    QTest::addColumn<QSize>("asStored");
    QTest::addColumn<QSize>("upright");
    QTest::newRow("scaled") << QSize(1000, 3000) << QSize(1920, 640);
    // Small enough to keep its size, but its orientation would be lost by a plain copy.
    QTest::newRow("small") << QSize(40, 120) << QSize(120, 40);
}

void TstPictureImport::rotatedJpegIsStoredUpright()
{
    QFETCH(QSize, asStored);
    QFETCH(QSize, upright);
    // A red corner at its top left; orientation 6 turns it a quarter clockwise, which puts the red
    // corner at the top right.
    QImage picture(asStored, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const int corner = asStored.width() * 3 / 10;
    QPainter(&picture).fillRect(0, 0, corner, corner, Qt::red);
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&jpeg, "jpg"));
    const QString chosen = inDir("photo.jpg");
    testfiles::writeFile(chosen, withOrientation(jpeg.data(), 6));
    QImageReader fixture(chosen);
    QCOMPARE(fixture.transformation(), QImageIOHandler::TransformationRotate90);

    const QString target = inDir("WaterMark.jpg");
    QFile::remove(target);
    const PictureImport::Result result = PictureImport::import(chosen, target);

    QVERIFY(result.readable);
    QCOMPARE(result.path, target);
    // Read as the preview and the recording read it: without applying any orientation.
    QImageReader plain(target);
    plain.setAutoTransform(false);
    const QImage stored = plain.read();
    QCOMPARE(stored.size(), upright);
    const int half = upright.height() * 3 / 20; // the middle of the red corner
    QVERIFY(isNear(stored.pixelColor(upright.width() - half, half), Qt::red));
    QVERIFY(isNear(stored.pixelColor(half, half), Qt::blue));
    QVERIFY(isNear(stored.pixelColor(upright.width() - half, upright.height() - half), Qt::blue));
}

void TstPictureImport::unreadablePictureWritesNothing()
{
    const QString chosen = inDir("notes.png");
    testfiles::writeFile(chosen, "not a picture at all\n");
    const QString target = inDir("WaterMark.png");

    const PictureImport::Result result = PictureImport::import(chosen, target);

    QVERIFY(!result.readable);
    QVERIFY(result.path.isEmpty());
    QVERIFY(!QFile::exists(target));
}

void TstPictureImport::damagedLargePictureFallsBackToChosenFile()
{
    // The header names a 4K picture, but the data stops a third of the way in.
    const QString whole = inDir("whole.png");
    writePicture(whole, QSize(3840, 2160));
    const QByteArray bytes = testfiles::readFile(whole);
    const QString chosen = inDir("damaged.png");
    testfiles::writeFile(chosen, bytes.left(bytes.size() / 3));
    const QString target = inDir("WaterMark.png");

    const PictureImport::Result result = PictureImport::import(chosen, target);

    QVERIFY(result.readable);
    QCOMPARE(result.path, chosen);
    QVERIFY(!QFile::exists(target));
}

void TstPictureImport::unwritableTargetFallsBackToChosenFile_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("copied") << QSize(640, 360);
    QTest::newRow("scaled") << QSize(3840, 2160);
}

void TstPictureImport::unwritableTargetFallsBackToChosenFile()
{
    QFETCH(QSize, size);
    const QString chosen = inDir("chosen.png");
    writePicture(chosen, size);
    // A folder under a regular file can't be written, even by root.
    testfiles::writeFile(inDir("file"), "x");
    const QString target = inDir("file/WaterMark.png");

    const PictureImport::Result result = PictureImport::import(chosen, target);

    QVERIFY(result.readable);
    QCOMPARE(result.path, chosen);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({ "chosen.png", "file" }));
}

void TstPictureImport::existingTargetIsReplacedButNeverTheChosenFile_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("targetIsChosen");
    QTest::newRow("copied over another file") << QSize(640, 360) << false;
    QTest::newRow("scaled over another file") << QSize(3840, 2160) << false;
    QTest::newRow("copied onto itself") << QSize(640, 360) << true;
    QTest::newRow("scaled onto itself") << QSize(3840, 2160) << true;
}

void TstPictureImport::existingTargetIsReplacedButNeverTheChosenFile()
{
    QFETCH(QSize, size);
    QFETCH(bool, targetIsChosen);
    const QString chosen = inDir("chosen.png");
    writePicture(chosen, size);
    const QByteArray chosenBytes = testfiles::readFile(chosen);
    const QString target = targetIsChosen ? chosen : inDir("WaterMark.png");
    if (!targetIsChosen)
        writePicture(target, QSize(16, 16), Qt::yellow);

    const PictureImport::Result result = PictureImport::import(chosen, target);

    QVERIFY(result.readable);
    QCOMPARE(testfiles::readFile(chosen), chosenBytes);
    if (targetIsChosen) {
        QCOMPARE(result.path, chosen);
    } else {
        QCOMPARE(result.path, target);
        QCOMPARE(QImage(target).size(), PictureImport::storedSize(size));
    }
}

void TstPictureImport::smallSvgIsCopied()
{
    const QString chosen = inDir("logo.svg");
    testfiles::writeFile(chosen, svg(QSize(200, 100)));
    const QString target = inDir("WaterMark.svg");

    const PictureImport::Result result = PictureImport::import(chosen, target);

    QVERIFY(result.readable);
    QCOMPARE(result.path, target);
    QCOMPARE(testfiles::readFile(target), svg(QSize(200, 100)));
}

void TstPictureImport::largeSvgIsStoredAsPngBesideTarget()
{
    const QString chosen = inDir("banner.svg");
    testfiles::writeFile(chosen, svg(QSize(4000, 1000)));
    // The library's default picture has the PNG name that target's base name gives: it stays.
    const QString taken = inDir("WaterMark.png");
    writePicture(taken, QSize(16, 16), Qt::yellow);
    const QByteArray takenBytes = testfiles::readFile(taken);

    const PictureImport::Result result = PictureImport::import(chosen, inDir("WaterMark.svg"));

    QVERIFY(result.readable);
    QCOMPARE(result.path, inDir("WaterMark1.png"));
    QImageReader stored(result.path);
    QCOMPARE(stored.format(), QByteArray("png"));
    QCOMPARE(stored.size(), QSize(1920, 480));
    QVERIFY(isNear(colourAt(result.path, QPoint(960, 240)), QColor("#c03030")));
    QVERIFY(!QFile::exists(inDir("WaterMark.svg")));
    QCOMPARE(testfiles::readFile(taken), takenBytes);
}

QTEST_MAIN(TstPictureImport)
#include "tst_pictureimport.moc"
