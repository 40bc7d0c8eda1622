#include "WaterMarkDataManage.h"

#include "ApplyWMEditThread.h"
#include "Log.h"
#include "ProgressDialog.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "WatermarkPicture.h"
#include "engine/ScreenCast.h"
#include "foundation/Utils.h"
#include "recorder/ScreenRecorder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const kFileTag = "WaterMarkDataManage";
const char* const kPlaceTag = "makeWaterMark";

const QString kLibraryFile = QStringLiteral("WaterMark.json");
const QString kRootKey = QStringLiteral("WaterMark");
const QString kTextMarkName = QStringLiteral("textmarkfile");

// Recordings above this many pixels are placed in a frame reduced to fit 3840x2160.
constexpr qint64 kLargestPlacedPixels = 3840LL * 2160LL;
constexpr int kPlacedWidth = 3840;
constexpr int kPlacedHeight = 2160;
// An item larger than the frame shrinks into this share of it.
constexpr double kShrunkShare = 0.8;
// Font weights as the library file reads them.
constexpr int kBoldAbove = 57;
constexpr int kBoldWeight = 75;
constexpr int kNormalWeight = 50;
// The ranges stored numbers are held to when the library is read. X11 coordinates are 16-bit, so
// no frame, picture, margin or offset is larger; the blur and font sizes are those the editors offer.
constexpr int kLargestCoordinate = 32767;
constexpr int kFreeSide = -1;
constexpr int kLargestBlur = 30;
constexpr int kSmallestPointSize = 9;
constexpr int kLargestPointSize = 380;
constexpr int kFullOpacity = 100;

WaterMarkDataManage::FileCommitter& fileCommitter()
{
    static WaterMarkDataManage::FileCommitter committer;
    return committer;
}

// "%1;%2;%3;%4;" with as many places filled as values are given; the others stay as they are.
QString joinedNumbers(std::initializer_list<int> values)
{
    QString text = QStringLiteral("%1;%2;%3;%4;");
    for (const int value : values)
        text = text.arg(value);
    return text;
}

QString colourText(const QColor& colour)
{
    return colour.isValid() ? colour.name(QColor::HexRgb) : QStringLiteral("#000000");
}

QJsonObject toJson(const WaterMarkData& data)
{
    const ShadowParam& shadow = data.m_shadowParam;
    QJsonObject object;
    object.insert("m_strWaterMarkName", data.m_strWaterMarkName);
    object.insert("m_bPic", data.m_bPic);
    object.insert("m_lstMargin",
        joinedNumbers({ data.m_lstMargin.value(0), data.m_lstMargin.value(1), data.m_lstMargin.value(2),
            data.m_lstMargin.value(3) }));
    object.insert("m_ItemSize", joinedNumbers({ data.m_ItemSize.width(), data.m_ItemSize.height() }));
    object.insert("m_strWatermarkText", data.m_strWatermarkText);
    object.insert("font_Family", data.m_font.family());
    object.insert("font_StrikeOut", data.m_font.strikeOut());
    object.insert("font_Underline", data.m_font.underline());
    object.insert("font_Bold", data.m_font.weight() > kBoldAbove);
    object.insert("font_Italic", data.m_font.style() != QFont::StyleNormal);
    object.insert("font_PointSize", data.m_font.pointSize());
    object.insert("m_clrTextWatermark", colourText(data.m_clrTextWatermark));
    object.insert("m_strWaterMarkPath", data.m_strWaterMarkPath);
    object.insert("m_nOpacity", data.m_nOpacity);
    object.insert("m_bShadow", shadow.m_bShadow);
    object.insert("m_clrShadow", colourText(shadow.m_clrShadow));
    object.insert("m_OffsetX", shadow.m_OffsetX);
    object.insert("m_OffsetY", shadow.m_OffsetY);
    object.insert("m_Blur", shadow.m_Blur);
    return object;
}

// A margin or a fixed size part: -1 (free, or the picture's own size) up to the largest coordinate.
int placementNumber(const QString& text)
{
    return std::clamp(text.toInt(), kFreeSide, kLargestCoordinate);
}

int storedNumber(const QJsonObject& object, const char* key, int lowest, int highest)
{
    return std::clamp(object.value(key).toInt(), lowest, highest);
}

WaterMarkData fromJson(const QJsonObject& object)
{
    WaterMarkData data;
    data.m_strWaterMarkName = object.value("m_strWaterMarkName").toString();
    data.m_bPic = object.value("m_bPic").toBool();
    const QStringList margins = object.value("m_lstMargin").toString().split(';');
    if (margins.size() >= 4)
        data.m_lstMargin = { placementNumber(margins[0]), placementNumber(margins[1]), placementNumber(margins[2]),
            placementNumber(margins[3]) };
    const QStringList size = object.value("m_ItemSize").toString().split(';');
    if (size.size() >= 2)
        data.m_ItemSize = QSize(placementNumber(size[0]), placementNumber(size[1]));
    data.m_strWatermarkText = object.value("m_strWatermarkText").toString();
    data.m_font.setFamily(object.value("font_Family").toString());
    data.m_font.setStrikeOut(object.value("font_StrikeOut").toBool());
    data.m_font.setUnderline(object.value("font_Underline").toBool());
    data.m_font.setWeight(object.value("font_Bold").toBool() ? kBoldWeight : kNormalWeight);
    data.m_font.setStyle(object.value("font_Italic").toBool() ? QFont::StyleItalic : QFont::StyleNormal);
    // A missing size would read as 0, which a font cannot take: the default size stays.
    const int pointSize = object.value("font_PointSize").toInt();
    if (pointSize > 0)
        data.m_font.setPointSize(std::clamp(pointSize, kSmallestPointSize, kLargestPointSize));
    data.m_clrTextWatermark = QColor(object.value("m_clrTextWatermark").toString());
    data.m_strWaterMarkPath = object.value("m_strWaterMarkPath").toString();
    data.m_nOpacity = storedNumber(object, "m_nOpacity", 0, kFullOpacity);
    ShadowParam& shadow = data.m_shadowParam;
    shadow.m_bShadow = object.value("m_bShadow").toBool();
    shadow.m_clrShadow = QColor(object.value("m_clrShadow").toString());
    // Offsets either way: a shadow may be thrown left or up.
    shadow.m_OffsetX = storedNumber(object, "m_OffsetX", -kLargestCoordinate, kLargestCoordinate);
    shadow.m_OffsetY = storedNumber(object, "m_OffsetY", -kLargestCoordinate, kLargestCoordinate);
    shadow.m_Blur = storedNumber(object, "m_Blur", 0, kLargestBlur);
    return data;
}

// Text pictures go to a folder of this process alone: made afresh under the user's runtime folder
// (or the temporary folder) with a name no one can guess and mode 0700, and removed at exit. A
// shared folder of a fixed name would let another local user take the watermarks away, or, with a
// link planted there, make this program write a file of their choosing. Made again when something
// removed it (a cleaner of old temporary files).
QString textMarkFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    if (folder && folder->isValid() && QFileInfo(folder->path()).isDir())
        return folder->path();
    const QString runtime = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        ? QString()
        : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString base = runtime.isEmpty() ? QDir::tempPath() : runtime;
    folder = std::make_unique<QTemporaryDir>(base + "/" + RyProductInfo::GUID(QString()) + "-XXXXXX");
    if (folder->isValid())
        return folder->path();
    Log(kFileTag, 2, "folder for text watermarks cannot be made in %s: %s", qUtf8Printable(base),
        qUtf8Printable(folder->errorString()));
    return QString();
}

bool hasEffect(const WaterMarkData& data)
{
    return data.m_shadowParam.m_bShadow || data.m_nOpacity != 100;
}

} // namespace

WaterMarkDataManage* WaterMarkDataManage::m_pInstance = nullptr;

WaterMarkDataManage* WaterMarkDataManage::instance()
{
    // The constructor registers itself before it loads the library: the records built while
    // loading ask for the manager and find this one.
    static std::unique_ptr<WaterMarkDataManage> owner;
    if (!m_pInstance)
        owner.reset(new WaterMarkDataManage);
    return m_pInstance;
}

WaterMarkDataManage::WaterMarkDataManage()
    : m_nCurIndex(Settings::number(SettingsKeys::kWatermarkIndex))
{
    m_pInstance = this;
    ScreenRecorder::setWatermarkPlacer([](QSize size) { WaterMarkDataManage::instance()->useWaterMark(size); });
    if (!loadWaterMarkDataFile())
        onLoadDefultWaterMarkData();
    // The settings read any index below -1 as -1 (none); one past the library is dropped here.
    if (m_nCurIndex >= m_lstWaterMarkData.size()) {
        m_nCurIndex = -1;
        Settings::set(SettingsKeys::kWatermarkIndex, -1);
    }
}

QString WaterMarkDataManage::libraryFolder(bool create)
{
    const QString folder = Utils::getAppDataLocation() + "/WaterMark/";
    if (create && !QDir().mkpath(folder))
        return QString();
    return folder;
}

QString WaterMarkDataManage::getWaterMarkPngSavePath(bool overwrite, const QString& name, const QString& suffix)
{
    const QString folder = libraryFolder(true);
    if (folder.isEmpty()) {
        Log(kPlaceTag, 1, "getWaterMarkPngSavePath file not find");
        return QString();
    }
    QString path = folder + name + "." + suffix;
    for (int number = 1; !overwrite && QFile::exists(path); ++number)
        path = folder + name + QString::number(number) + "." + suffix;
    return path;
}

QString WaterMarkDataManage::getWaterMarkDataSavePath(bool create)
{
    const QString folder = libraryFolder(create);
    if (folder.isEmpty()) {
        Log(kPlaceTag, 1, "getWaterMarkDataSavePath file not find");
        return QString();
    }
    return folder + kLibraryFile;
}

QString WaterMarkDataManage::resourcePicturePath()
{
    return QStringLiteral(":/watermark/watermark.png");
}

QString WaterMarkDataManage::cachePicturePath()
{
    return getWaterMarkPngSavePath(true, "CurWaterMarkImg", "png");
}

void WaterMarkDataManage::removeWaterMarkPngPath(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return;
    const QString canonical = file.canonicalFilePath();
    const QString folder = QFileInfo(libraryFolder(false)).canonicalFilePath();
    if (folder.isEmpty() || QFileInfo(canonical).absolutePath() != folder)
        return;
    if (canonical == QFileInfo(folder + "/WaterMark.png").canonicalFilePath())
        return;
    if (!QFile::remove(canonical))
        Log(kFileTag, 1, "watermark picture %s cannot be deleted", qUtf8Printable(canonical));
}

void WaterMarkDataManage::setFileCommitter(FileCommitter committer)
{
    fileCommitter() = std::move(committer);
}

bool WaterMarkDataManage::loadWaterMarkDataFile()
{
    const QString path = getWaterMarkDataSavePath(false);
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        Log(kFileTag, 1, "%s", qUtf8Printable(QString("loadWaterMarkDataFile open file[%1] error!").arg(path)));
        return false;
    }
    // Text up to the first NUL, as a text reader would see it.
    const QString text = QString::fromUtf8(file.readAll().constData());
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        Log(kFileTag, 1, "%s", qUtf8Printable(QString("parseJson file[%1] error!").arg(path)));
        return false;
    }
    const QJsonValue records = document.object().value(kRootKey);
    if (!records.isArray())
        return true;
    for (const QJsonValue record : records.toArray())
        m_lstWaterMarkData.append(fromJson(record.toObject()));
    return true;
}

bool WaterMarkDataManage::saveWaterMarkDataFile()
{
    if (m_lstWaterMarkData.isEmpty())
        return false;
    const QString path = getWaterMarkDataSavePath(true);
    if (path.isEmpty())
        return false;
    QJsonArray records;
    for (const WaterMarkData& data : qAsConst(m_lstWaterMarkData))
        records.append(toJson(data));
    QJsonObject root;
    root.insert(kRootKey, records);
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);

    // Written beside the old file and renamed over it: a failed write keeps the old library.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    const bool committed = written && (fileCommitter() ? fileCommitter()(file) : file.commit());
    if (!committed) {
        Log(kFileTag, 2, "watermark library %s cannot be written: %s", qUtf8Printable(path),
            qUtf8Printable(file.errorString()));
        file.cancelWriting();
    }
    return committed;
}

void WaterMarkDataManage::onLoadDefultWaterMarkData()
{
    WaterMarkData picture;
    picture.m_strWaterMarkName = tr("Default Picture Watermark");
    m_lstWaterMarkData.append(picture);
    WaterMarkData text;
    text.m_bPic = false;
    text.m_strWaterMarkName = tr("Default Text Watermark");
    m_lstWaterMarkData.append(text);
}

bool WaterMarkDataManage::useWaterMark(QSize size)
{
    QRect rect;
    const QString path = makeWaterMark(size, rect);
    if (path.isEmpty()) {
        SetWatermark(QString(), 0, 0, 0, 0);
        return false;
    }
    // The place was found in the reduced frame; the engine draws in the recording's own pixels.
    const QRect frame = placementFrame(size);
    const double scale = double(size.width()) / frame.width();
    const QRect placed(std::lround(rect.left() * scale), std::lround(rect.top() * scale),
        std::lround(rect.width() * scale), std::lround(rect.height() * scale));
    SetWatermark(path, placed.left(), placed.top(), placed.width(), placed.height());
    return true;
}

QRect WaterMarkDataManage::placementFrame(QSize size)
{
    const int width = size.width();
    const int height = size.height();
    if (qint64(width) * height <= kLargestPlacedPixels || width <= 0 || height <= 0)
        return QRect(0, 0, width, height);
    if (double(kPlacedHeight) / height > double(kPlacedWidth) / width)
        return QRect(0, 0, kPlacedWidth, int(qint64(height) * kPlacedWidth / width));
    return QRect(0, 0, int(qint64(width) * kPlacedHeight / height), kPlacedHeight);
}

QString WaterMarkDataManage::makeWaterMark(QSize size, QRect& rect)
{
    if (m_nCurIndex < 0) {
        Log(kPlaceTag, 1, "No Watermark");
        return QString();
    }
    WaterMarkData data = m_nCurIndex < m_lstWaterMarkData.size() ? m_lstWaterMarkData[m_nCurIndex] : WaterMarkData();
    const QString cache = cachePicturePath();
    if (!QFile::exists(cache)) {
        if (!data.m_bPic) {
            generateTextMarkFile(&data);
            Log(kPlaceTag, 1, "generateTextMarkFile Font:%d", data.m_font.pointSize());
        } else if (!QFile::exists(data.m_strWaterMarkPath)) {
            Log(kPlaceTag, 1, "WaterMarkPath not exists %s", qUtf8Printable(data.m_strWaterMarkPath));
            return QString();
        }
        onApplyImgEditParamThread(&data, true, nullptr);
        if (!QFile::exists(cache))
            return QString();
    }
    // Only its size is needed here; the engine reads the picture, so a cache picture too large for
    // a recording is refused before it gets there.
    const QSize picture = QImageReader(cache).size();
    if (picture.isEmpty())
        return QString();
    if (placementFrame(picture).size() != picture) {
        showRefusal(WatermarkPicture::tooLargeMessage(cache, picture), nullptr);
        return QString();
    }
    Log(kPlaceTag, 1, "imgItem (width:%d, heigh:%d)", picture.width(), picture.height());
    const QRect frame = placementFrame(size);
    Log(kPlaceTag, 1, "rcRecoder (width:%d, heigh:%d)", size.width(), size.height());
    rect = onCalculationRect(frame, picture, &data);
    Log(kPlaceTag, 1, "rcWatermark (%d,%d)-(%d x %d)", rect.left(), rect.top(), rect.width(), rect.height());
    return cache;
}

QRect WaterMarkDataManage::onCalculationRect(const QRect& frame, QSize picture, const WaterMarkData* data)
{
    const int x1 = frame.left();
    const int y1 = frame.top();
    const int x2 = frame.right();
    const int y2 = frame.bottom();
    const int frameWidth = x2 - x1 + 1;
    const int frameHeight = y2 - y1 + 1;
    const QList<int>& margin = data->m_lstMargin;
    const int top = margin.value(0, -1);
    const int right = margin.value(1, -1);
    const int bottom = margin.value(2, -1);
    const int left = margin.value(3, -1);

    const QSize fixed = data->m_ItemSize;
    int w = fixed.width() >= 0 && fixed.height() >= 0 ? fixed.width() : picture.width();
    int h = fixed.width() >= 0 && fixed.height() >= 0 ? fixed.height() : picture.height();
    if (w > frameWidth || h > frameHeight) {
        const int w80 = int(frameWidth * kShrunkShare);
        const int h80 = int(frameHeight * kShrunkShare);
        const double rw = double(w) / w80;
        const double rh = double(h) / h80;
        if (rw > rh) {
            w = w80;
            h = int(h / rw);
        } else if (rh > rw) {
            h = h80;
            w = int(w / rh);
        } else {
            w = w80;
            h = h80;
        }
    }

    int x = x1;
    int y = y1;
    if (top >= 0)
        y = top + h <= frameHeight ? top : y2 + 1 - h;
    if (right >= 0)
        x = right + w <= frameWidth ? x2 + 2 - right - w : x1 + 1;
    if (bottom >= 0)
        y = bottom + h <= frameHeight ? y2 + 2 - bottom - h : y1 + 1;
    if (left >= 0)
        x = left + w <= frameWidth ? left : x2 + 1 - w;
    if (top == -1 && bottom == -1)
        y = (y1 + y2) / 2 - h / 2;
    if (right == -1 && left == -1)
        x = (x1 + x2) / 2 - w / 2;
    return QRect(x, y, w, h);
}

void WaterMarkDataManage::generateTextMarkFile(WaterMarkData* data)
{
    // Measured on the kind of picture it is drawn on, so that both agree on the font's pixels.
    const QImage device(1, 1, QImage::Format_ARGB32);
    const QFontMetrics metrics(data->m_font, &device);
    // Each line's box around its pen origin (on the baseline): the advance with the font's full
    // height, widened by the glyphs' ink, which can reach past the origin (italics) or past the
    // advance. The ink box alone is too narrow: drawn from the origin, the last letter falls off.
    std::vector<std::pair<QString, QRect>> lines;
    int left = 0;
    int right = 0;
    int height = 0;
    for (const QString& line : data->m_strWatermarkText.split('\n')) {
        QRect box(0, -metrics.ascent(), metrics.horizontalAdvance(line), metrics.height());
        if (!line.isEmpty())
            box = box.united(metrics.boundingRect(line));
        left = qMin(left, box.left());
        right = qMax(right, box.left() + box.width());
        height += box.height();
        lines.emplace_back(line, box);
    }
    QImage picture(right - left, height, QImage::Format_ARGB32);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(picture.rect(), Qt::transparent);
        painter.setFont(data->m_font);
        painter.setPen(data->m_clrTextWatermark);
        int top = 0;
        for (const auto& [line, box] : lines) {
            painter.drawText(QPoint(-left, top - box.top()), line);
            top += box.height();
        }
    }
    const QString path = getTextMarkFilePath(kTextMarkName);
    if (!picture.isNull() && picture.save(path, "PNG")) {
        data->m_strWaterMarkPath = path;
        return;
    }
    Log(kFileTag, 2, "text watermark picture cannot be saved to %s", qUtf8Printable(path));
    data->m_strWaterMarkPath.clear();
}

QString WaterMarkDataManage::getTextMarkFilePath(const QString& name)
{
    const QString folder = textMarkFolder();
    if (folder.isEmpty())
        return QString();
    QString path = folder + "/" + name + ".png";
    // A file that cannot be deleted is passed by after three tries.
    for (int attempt = 1; QFile::exists(path); ++attempt) {
        QFile::remove(path);
        if (attempt % 3 == 0)
            path = folder + "/" + name + QString::number(attempt) + ".png";
    }
    return path;
}

bool WaterMarkDataManage::isTextMarkFilePath(const QString& path)
{
    const QFileInfo file(path);
    return file.fileName().startsWith(kTextMarkName)
        && QFileInfo(file.absolutePath()).canonicalFilePath() == QFileInfo(textMarkFolder()).canonicalFilePath();
}

void WaterMarkDataManage::saveCurWaterMarkEditImg(int index)
{
    WaterMarkData data = index >= 0 && index < m_lstWaterMarkData.size() ? m_lstWaterMarkData[index] : WaterMarkData();
    if (!data.m_bPic)
        generateTextMarkFile(&data);
    else if (!QFile::exists(data.m_strWaterMarkPath))
        return;
    onApplyImgEditParamThread(&data, true, nullptr);
}

QString WaterMarkDataManage::getWatermarkName(int index) const
{
    if (index >= 0 && index < m_lstWaterMarkData.size())
        return m_lstWaterMarkData[index].m_strWaterMarkName;
    return tr("No Watermark");
}

void WaterMarkDataManage::setPosShowDlg(QWidget* popup, QWidget* anchor, QRect rect)
{
    if (!popup || !anchor || rect.left() > rect.right() || rect.top() > rect.bottom())
        return;
    const QSize size = popup->geometry().size();
    const QRect screen = Utils::screenGeometry();
    const QRect global(anchor->mapToGlobal(rect.topLeft()), rect.size());
    // Beside the rectangle, touching it but not covering its edge row or column.
    QRect placed(QPoint(), size);
    if (global.left() + size.width() > screen.width())
        placed.moveRight(global.right());
    else
        placed.moveLeft(global.left());
    if (global.bottom() + 1 + size.height() > screen.height())
        placed.moveBottom(global.top() - 1);
    else
        placed.moveTop(global.bottom() + 1);
    popup->setGeometry(placed);
}

QImage WaterMarkDataManage::onApplyImgEditParamThread(WaterMarkData* data, bool save, QWidget* parent)
{
    if (!hasEffect(*data)) {
        if (!save)
            return QImage();
        // A picture larger than any recording needs is rendered (scaled down) like one with effects.
        if (!WatermarkPicture::exceedsFrame(data->m_strWaterMarkPath)) {
            const QString cache = cachePicturePath();
            QFile::remove(cache);
            if (!QFile::copy(data->m_strWaterMarkPath, cache))
                Log(kFileTag, 1, "watermark picture %s cannot be copied", qUtf8Printable(data->m_strWaterMarkPath));
            return QImage();
        }
    }
    auto* thread = new ApplyWMEditThread(this);
    thread->onSetParam(data->m_strWaterMarkPath, data->m_shadowParam, data->m_nOpacity / 100.0, save);
    runAndWait(thread, parent, ProgressDialog::LoadingPictures);
    const QImage rendered = thread->getImgEdited();
    const QString refusal = thread->getRefusal();
    thread->deleteLater();
    if (!refusal.isEmpty())
        showRefusal(refusal, parent);
    return rendered;
}

void WaterMarkDataManage::showRefusal(const QString& refusal, QWidget* parent)
{
    RyMessageBox box(parent);
    Utils::setTopWindowLevel(&box, false);
    box.setLabelInfo(refusal);
    box.setMsgTitle(RyProductInfo::productName());
    box.setIcon(RyMessageBox::Warning);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

void WaterMarkDataManage::onSaveImgEditedThread(QImage* image, QWidget* parent)
{
    if (!parent || !image)
        return;
    auto* thread = new ApplyWMEditThread(this);
    thread->onSetSaveImgEdited(*image);
    runAndWait(thread, parent, ProgressDialog::CreatingWatermark);
    thread->deleteLater();
}

QString WaterMarkDataManage::onApplyImgEditParamThread(WaterMarkData* data, const QString& path)
{
    if (!hasEffect(*data))
        return QString();
    auto* thread = new ApplyWMEditThread(this);
    thread->onSetParam(data->m_strWaterMarkPath, data->m_shadowParam, data->m_nOpacity / 100.0, true);
    thread->onSetSaveImgEditedPath(path);
    runAndWait(thread, nullptr, ProgressDialog::LoadingPictures);
    const QString saved = thread->getSavedImgPath();
    thread->deleteLater();
    return saved;
}

void WaterMarkDataManage::runAndWait(ApplyWMEditThread* thread, QWidget* parent, int loadType)
{
    if (!parent) {
        QEventLoop loop;
        connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread->start(QThread::InheritPriority);
        loop.exec();
        return;
    }
    ProgressDialog waitBox(parent);
    waitBox.setLoadType(loadType);
    waitBox.setWindowModality(Qt::WindowModal);
    waitBox.show();
    connect(thread, &QThread::finished, &waitBox, &QDialog::accept);
    thread->start(QThread::InheritPriority);
    waitBox.exec();
    // The box may have been answered before the work ended; its result is read only after.
    thread->wait();
}

void WaterMarkDataManage::onApplyImgEditParam(WaterMarkData* data)
{
    if (!hasEffect(*data))
        return;
    QImage picture = WatermarkPicture::read(data->m_strWaterMarkPath).picture;
    if (picture.isNull())
        return;
    if (data->m_shadowParam.m_bShadow)
        picture = applyShadow(picture, data->m_shadowParam);
    picture = onApplyOpacityImg(picture, data->m_nOpacity / 100.0);
    // The result goes to a text picture of its own: never over the picture it was made from.
    QString path;
    if (!data->m_bPic && isTextMarkFilePath(data->m_strWaterMarkPath)) {
        const QFileInfo source(data->m_strWaterMarkPath);
        path = source.dir().filePath(source.fileName().replace(kTextMarkName, "textmarkfile_temp"));
    } else {
        path = getTextMarkFilePath(kTextMarkName);
    }
    QFile::remove(path);
    if (picture.save(path))
        data->m_strWaterMarkPath = path;
}

QImage WaterMarkDataManage::applyEffectToImage(const QImage& image, QGraphicsEffect* effect, int extentX, int extentY)
{
    std::unique_ptr<QGraphicsEffect> owned(effect);
    if (image.isNull())
        return QImage();
    if (!owned)
        return image.copy();
    // A shadow thrown left or up needs the same room as one thrown right or down.
    const int growX = std::abs(extentX);
    const int growY = std::abs(extentY);
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
    item->setGraphicsEffect(owned.release());
    scene.addItem(item);
    QImage target(image.width() + 2 * growX, image.height() + 2 * growY, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    scene.render(&painter, QRectF(), QRectF(-growX, -growY, image.width() + 2 * growX, image.height() + 2 * growY),
        Qt::KeepAspectRatio);
    return target;
}

QImage WaterMarkDataManage::applyShadow(const QImage& image, const ShadowParam& shadow)
{
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setColor(shadow.m_clrShadow);
    // No further than the picture's own size, as the shadow editor offers: the picture grows by
    // the offsets on every side.
    const int offsetX = std::clamp(shadow.m_OffsetX, -image.width(), image.width());
    const int offsetY = std::clamp(shadow.m_OffsetY, -image.height(), image.height());
    const int blur = std::clamp(shadow.m_Blur, 0, kLargestBlur);
    effect->setOffset(offsetX, offsetY);
    effect->setBlurRadius(blur);
    // The blur spreads the shadow beyond its offset by up to its radius.
    return applyEffectToImage(image, effect, std::abs(offsetX) + blur, std::abs(offsetY) + blur);
}

QImage WaterMarkDataManage::onApplyOpacityImg(const QImage& image, double opacity)
{
    QImage target(image.size(), QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, image.convertToFormat(QImage::Format_ARGB32));
    return target;
}
