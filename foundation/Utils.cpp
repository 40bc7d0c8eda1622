#include "Utils.h"

#include "CurWrapper.h"
#include "Log.h"
#include "RyMessageBox.h"
#include "RyModalAnswerer.h"
#include "RyProductInfo.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "XcbUtils.h"
#include "engine/ScreenCast.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const QString kTempFolderName = QStringLiteral("Vuviro Vudorave");

constexpr qint64 kBytesPerKB = 1024;
constexpr qint64 kBytesPerMB = 1024 * kBytesPerKB;
constexpr qint64 kBytesPerGB = 1024 * kBytesPerMB;

constexpr ColorRef kBoxLineColor = 0xFFDE621E;
constexpr ColorRef kBoxSecondColor = 0xFFFFFFFF;

constexpr int kProgramWaitMs = 30000;

// Levels of the program's windows: floating windows and file dialogs stay above other
// applications' windows; a parent drops to the normal level while its file dialog runs.
enum WindowLevel { NormalLevel = 0, TopLevel = 100, PanelLevel = 101 };

// _NET_WM_DESKTOP value of a window shown on every workspace.
constexpr quint32 kAllDesktops = 0xFFFFFFFF;

// The folder rule: the default is always made; a stored folder wins when not empty and is made again
// when it was deleted.
QString storedOrDefaultFolder(const char* key, const QString& defaultFolder)
{
    Utils::ensureExists(defaultFolder);
    const QString stored = Settings::text(key);
    Log("Utils", 1, "get %s: %s", key, qUtf8Printable(stored.isEmpty() ? defaultFolder : stored));
    if (stored.isEmpty())
        return defaultFolder;
    Utils::ensureExists(stored);
    return stored;
}

QString documentsCompanyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + RyProductInfo::companyFullName();
}

QString defaultTempFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/" + kTempFolderName;
}

// What the program writes into its temporary folder: the recording being made (a hidden file
// named after the product, with the container's extension) and the privileged runner's command file.
bool isProgramTempFile(const QString& name)
{
    const QString productName = RyProductInfo::productNativeName(QString());
    return (!productName.isEmpty() && name.startsWith(QLatin1Char('.') + productName))
        || name == QLatin1String("command.sh");
}

bool isGif(const QString& path)
{
    return QFileInfo(path).suffix() == QLatin1String("gif");
}

// RP_Format to the engine's OutputVideoFileType: MOV, M4V and GIF keep their number, all else is MP4.
int engineFileType(RP_Format format)
{
    switch (format) {
    case RP_MOV:
    case RP_M4V:
    case RP_GIF:
        return int(format);
    default:
        return OutputVideo_MP4;
    }
}

const QMap<RP_CodecType, QString>& codecNames()
{
    static const QMap<RP_CodecType, QString> names = {
        { RP_H264, QStringLiteral("H.264") },
        { RP_HEVC, QStringLiteral("HEVC") },
        { RP_ProRes422, QStringLiteral("Apple ProRes 422") },
        { RP_ProRes4444, QStringLiteral("Apple ProRes 4444") },
        { RP_GIFCodec, QStringLiteral("GIF") },
    };
    return names;
}

// Brand to brand group, and group to the display name of the system-sound source.
const QMap<QString, QString>& brandGroups()
{
    static const QMap<QString, QString> groups = { { QStringLiteral("vuviro"), QStringLiteral("vuviro") } };
    return groups;
}

const QMap<QString, QString>& audioDriverNames()
{
    static const QMap<QString, QString> names = { { QStringLiteral("vuviro"), QStringLiteral("Vuviro System Sound") } };
    return names;
}

// Changes one window flag without hiding the window (QWidget::setWindowFlags would hide a shown one).
void setWindowFlagInPlace(QWidget* window, Qt::WindowType flag, bool on)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(flag, on);
    if (flags == window->windowFlags())
        return;
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}

void setWindowLevel(QWidget* window, WindowLevel level)
{
    setWindowFlagInPlace(window, Qt::WindowStaysOnTopHint, level > NormalLevel);
}

// Asks the window manager to show a mapped window on every workspace (EWMH).
void requestAllDesktops(xcb_window_t window)
{
    xcb_connection_t* connection = QX11Info::connection();
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = XcbUtils::atom(connection, "_NET_WM_DESKTOP");
    message.data.data32[0] = kAllDesktops;
    message.data.data32[1] = 1; // sent by a normal application
    xcb_send_event(connection, 0, QX11Info::appRootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Gives the window's native window the all-workspaces property each time it is about to be mapped:
// Qt may replace the native window when flags change, and the property must be there before the
// window manager takes the window in.
class AllDesktopsKeeper : public QObject {
public:
    static constexpr const char* kName = "allDesktopsKeeper";

    explicit AllDesktopsKeeper(QWidget* window)
        : QObject(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (const QWindow* handle = static_cast<QWidget*>(watched)->windowHandle()) {
                xcb_connection_t* connection = QX11Info::connection();
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(handle->winId()),
                    XcbUtils::atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
            }
        }
        return false;
    }
};

// Whether window already has the helper of that name. The helpers carry no meta-object of their
// own, so they are found by name: qobject_cast would take any child for one of them.
bool hasHelper(const QWidget* window, const char* name)
{
    return window->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly) != nullptr;
}

void showOnAllDesktops(QWidget* window)
{
    if (!QX11Info::isPlatformX11() || hasHelper(window, AllDesktopsKeeper::kName))
        return;
    new AllDesktopsKeeper(window);
    if (window->isVisible() && window->windowHandle())
        requestAllDesktops(xcb_window_t(window->windowHandle()->winId()));
}

// Puts the program's shown overlays (windows the window manager does not manage, which stay
// above every managed window) that stand above the window's frame just below it, in their own
// order. A managed window can only be restacked by its window manager; an overlay by its owner.
void restackOverlaysBelow(QWidget* window)
{
    if (!window->windowHandle() || !window->isVisible())
        return;
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t frame = XcbUtils::topLevelAncestor(connection, xcb_window_t(window->winId()));
    const XcbReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, QX11Info::appRootWindow()), nullptr));
    if (frame == XCB_WINDOW_NONE || !tree)
        return;
    QSet<xcb_window_t> overlays;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = other->windowType();
        if (other != window && other->isVisible() && type != Qt::Popup && type != Qt::ToolTip
            && other->windowFlags().testFlag(Qt::X11BypassWindowManagerHint) && other->windowHandle())
            overlays.insert(xcb_window_t(other->winId()));
    }
    // Bottom to top: each one goes below the frame, so above the one moved before it.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
    for (const xcb_window_t* child = std::find(children, end, frame); child != end; ++child) {
        if (!overlays.contains(*child))
            continue;
        const uint32_t values[] = { frame, XCB_STACK_MODE_BELOW };
        xcb_configure_window(connection, *child, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(connection);
}

// Keeps a window above the program's overlays whenever the window manager may have stacked it
// below them: when it takes the window in (reparent, map) and when it raises it on a click.
class AboveOverlaysKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr const char* kName = "aboveOverlaysKeeper";

    explicit AboveOverlaysKeeper(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QLatin1String(kName));
        QCoreApplication::instance()->installNativeEventFilter(this);
        // Clicks on any of the window's widgets, which the window itself never sees.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~AboveOverlaysKeeper() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_window->windowHandle())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t target = XCB_WINDOW_NONE;
        switch (event->response_type & ~0x80) {
        case XCB_REPARENT_NOTIFY:
            target = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_MAP_NOTIFY:
            target = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        default:
            break;
        }
        if (target == xcb_window_t(m_window->winId()))
            restackOverlaysBelow(m_window);
        return false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::WindowActivate) && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            restackOverlaysBelow(m_window);
        return false;
    }

private:
    QWidget* const m_window;
};

// What a floating window is: shown without taking the focus, on every workspace. Its level is
// left to the caller.
void makeFloating(QWidget* window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    showOnAllDesktops(window);
}

// The file dialogs' allowed types ("mp4*mov") as a name filter ("*.mp4 *.mov"); empty allows all.
QStringList typeList(const QString& types)
{
    QStringList list = types.split(QLatin1Char('*'), Qt::SkipEmptyParts);
    list.removeDuplicates();
    return list;
}

QString nameFilter(const QStringList& types)
{
    QStringList patterns;
    for (const QString& type : types)
        patterns << QStringLiteral("*.") + type;
    return patterns.join(QLatin1Char(' '));
}

// Runs one file dialog, or lets the modal answerer answer it. The parent drops to the normal
// level while it runs and goes back to the top level afterwards.
std::optional<RyModalAnswer> runFileDialog(
    RyModalRequest::Kind kind, const QString& title, const QString& start, const QString& types, QWidget* parent)
{
    RyModalRequest request;
    request.kind = kind;
    request.title = title;
    request.value = start;
    request.filter = types;

    QWidget* parentWindow = parent ? parent->window() : nullptr;
    if (parentWindow)
        setWindowLevel(parentWindow, NormalLevel);

    std::optional<RyModalAnswer> answer = RyModalAnswerer::answer(request);
    if (!answer) {
        QFileDialog dialog(parentWindow, title);
        // Qt's own dialog, so that it can be kept above the floating windows like them.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        const QStringList allowed = typeList(types);
        switch (kind) {
        case RyModalRequest::OpenDirectory:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            break;
        case RyModalRequest::OpenFiles:
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case RyModalRequest::SaveFile:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            if (!allowed.isEmpty())
                dialog.setDefaultSuffix(allowed.first());
            break;
        default:
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        }
        if (!allowed.isEmpty())
            dialog.setNameFilter(nameFilter(allowed));
        if (kind == RyModalRequest::SaveFile) {
            const QFileInfo proposed(start);
            if (!proposed.path().isEmpty())
                dialog.setDirectory(proposed.path());
            dialog.selectFile(proposed.fileName());
        } else if (!start.isEmpty()) {
            dialog.setDirectory(start);
        }
        makeFloating(&dialog);
        setWindowLevel(&dialog, PanelLevel);

        RyModalAnswer result;
        result.result = dialog.exec() == QDialog::Accepted ? 1 : 0;
        result.paths = dialog.selectedFiles();
        result.text = result.paths.value(0);
        answer = result;
    }

    if (parentWindow)
        setWindowLevel(parentWindow, TopLevel);
    if (answer->result == 0)
        return std::nullopt;
    return answer;
}

} // namespace

void Utils::ensureExists(const QString& path)
{
    if (!QDir().exists(path))
        QDir().mkpath(path);
}

QString Utils::appDataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString Utils::getAppDataLocation()
{
    QString folder = appDataLocation();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    ensureExists(folder);
    return folder;
}

QString Utils::selectRecorderTmpRoot()
{
    return getAppDataLocation();
}

QString Utils::getAppLogPath()
{
    return getAppDataLocation() + "/sr.log";
}

QString Utils::getRecorderTmpRoot()
{
    return storedOrDefaultFolder(SettingsKeys::kTempFolder, defaultTempFolder());
}

QString Utils::getOriginalRecorderTmpPath()
{
    const QString folder = defaultTempFolder();
    ensureExists(folder);
    return folder;
}

void Utils::removeTempRoot()
{
    const QString folder = QDir::cleanPath(getRecorderTmpRoot());
    const QFileInfo info(folder);
    // Only a folder named as the program names its own is emptied.
    if (info.fileName() != kTempFolderName || info.isSymLink()) {
        Log("Utils", 2, "removeTempRoot: %s is not the program's temporary folder, left in place",
            qUtf8Printable(folder));
        return;
    }
    // The default folder lies in the program's data folder and holds nothing else: it goes whole.
    if (folder == QDir::cleanPath(defaultTempFolder())) {
        if (!QDir(folder).removeRecursively())
            Log("Utils", 2, "removeTempRoot: %s could not be removed completely", qUtf8Printable(folder));
        return;
    }
    // A folder the user chose may also hold the user's own files (it may even be the recordings
    // folder): only the files the program writes there go.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (isProgramTempFile(entry.fileName()) && !QFile::remove(entry.filePath()))
            Log("Utils", 2, "removeTempRoot: %s could not be removed", qUtf8Printable(entry.filePath()));
    }
}

QString Utils::getVideoOutputPath()
{
    const QString defaultFolder = documentsCompanyFolder();
    return storedOrDefaultFolder(SettingsKeys::kVideoFolder, defaultFolder);
}

void Utils::setVideoOutputPath(const QString& path)
{
    Log("Utils", 1, "set %s: %s", SettingsKeys::kVideoFolder, qUtf8Printable(path));
    Settings::set(SettingsKeys::kVideoFolder, path);
}

QString Utils::getOriginalVideoOutputPath()
{
    const QString folder = documentsCompanyFolder();
    ensureExists(folder);
    return folder;
}

QString Utils::getSnapshotPath()
{
    const QString defaultFolder = documentsCompanyFolder() + "/Snapshot";
    return storedOrDefaultFolder(SettingsKeys::kScreenshotsFolder, defaultFolder);
}

void Utils::setSnapshotPath(const QString& path)
{
    Log("Utils", 1, "set %s: %s", SettingsKeys::kScreenshotsFolder, qUtf8Printable(path));
    Settings::set(SettingsKeys::kScreenshotsFolder, path);
}

QString Utils::getOriginalSnapshotPath()
{
    const QString folder = documentsCompanyFolder() + "/Snapshot";
    ensureExists(folder);
    return folder;
}

void Utils::setFileSuffix(const QString& suffix)
{
    // Kept without the dot, so that rules comparing it with "gif" hold whatever the caller passed.
    QString bare = suffix;
    while (bare.startsWith(QLatin1Char('.')))
        bare.remove(0, 1);
    Settings::set(SettingsKeys::kFileSuffix, bare);
}

QString Utils::getFileSuffix()
{
    QString suffix = Settings::text(SettingsKeys::kFileSuffix);
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return suffix;
}

qint64 Utils::freeDiskSize(const QString& path, bool& ok)
{
    const QString folder = QFileInfo(path).path();
    ensureExists(folder);
    ok = false;
    const qint64 freeBytes = GetFileSystemFreeSize(folder);
    if (freeBytes < 0)
        return 0;
    ok = true;
    return freeBytes;
}

namespace {

const char* const kDownloadTag = "downloadFile";
// An ".md5" file holds one digest and a file name; more is not read.
constexpr qint64 kDigestFileReadBytes = 4096;
// checkHash reads the file in pieces of this size, never whole.
constexpr int kHashChunkBytes = 1024 * 1024;

// The digest an ".md5" file holds; empty when it cannot be read.
QString digestInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return Utils::getMD5FromFileContents(QString::fromLatin1(file.read(kDigestFileReadBytes)));
}

void removeDownload(const QString& localPath)
{
    QFile::remove(localPath);
    QFile::remove(CurWrapper::lengthPathOf(localPath));
}

} // namespace

int Utils::downloadFile(const QString& localPath, const QString& url, const QString& md5,
    bool (*callback)(long long done, long long total, void* userData), void* data)
{
    if (url.isEmpty()) {
        Log(kDownloadTag, 2, "download file, but url is empty.");
        return 1;
    }
    int failure = 1;
    QString digest = md5;
    if (digest.isEmpty()) {
        const QString digestPath = localPath + QStringLiteral(".md5");
        const QString oldDigest = digestInFile(digestPath);
        CurWrapper digestDownload;
        digestDownload.download(url + QStringLiteral(".md5"), digestPath, false);
        QString newDigest;
        if (digestDownload.result() == 0)
            newDigest = digestInFile(digestPath);
        else
            failure = digestDownload.result() == 4 ? 2 : 1;
        if (!oldDigest.isEmpty() && !newDigest.isEmpty() && oldDigest.compare(newDigest, Qt::CaseInsensitive) != 0) {
            Log(kDownloadTag, 1, "%s changed on the server: its earlier download is dropped", qUtf8Printable(url));
            removeDownload(localPath);
        }
        // Without a digest from the server now, the one kept from the last time still verifies.
        digest = newDigest.isEmpty() ? oldDigest : newDigest;
        if (digest.isEmpty()) {
            Log(kDownloadTag, 2, "no digest to verify %s against", qUtf8Printable(url));
            return failure;
        }
    }

    if (QFile::exists(localPath)) {
        if (checkHash(localPath, digest))
            return 0;
        // Only a file with its length beside it is a partial download worth continuing.
        if (!QFile::exists(CurWrapper::lengthPathOf(localPath)))
            QFile::remove(localPath);
    }
    CurWrapper download;
    download.setDownloadProgressCallback(callback, data);
    download.download(url, localPath, true);
    if (download.result() != 0)
        return download.result() == 4 ? 2 : failure;
    if (checkHash(localPath, digest))
        return 0;
    removeDownload(localPath);
    Log(kDownloadTag, 2, "download ok, but check hash failed. why ?");
    Log(kDownloadTag, 2, "url: %s", qUtf8Printable(url));
    Log(kDownloadTag, 2, "md5: %s", qUtf8Printable(digest));
    return failure;
}

bool Utils::checkHash(const QString& path, const QString& md5)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Log("checkHash", 2, "open file failed, so check hash faild: %s", qUtf8Printable(path));
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk(kHashChunkBytes, Qt::Uninitialized);
    qint64 readBytes = 0;
    while ((readBytes = file.read(chunk.data(), chunk.size())) > 0)
        hash.addData(chunk.constData(), int(readBytes));
    if (readBytes < 0) {
        Log("checkHash", 2, "reading %s failed: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    return QString::fromLatin1(hash.result().toHex()).compare(md5, Qt::CaseInsensitive) == 0;
}

QString Utils::getMD5FromFileContents(const QString& text)
{
    static const QRegularExpression kWhiteSpace(QStringLiteral("\\s+"));
    const QStringList words = text.split(kWhiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        Log("ParseMD5", 2, "read md5 failed");
        return QString();
    }
    return words.first();
}

QString Utils::getUtilOfSize(qint64 bytes, double& value)
{
    if (bytes > kBytesPerGB) {
        value = double(bytes) / double(kBytesPerGB);
        return QStringLiteral("GB");
    }
    if (bytes > kBytesPerMB) {
        value = double(bytes) / double(kBytesPerMB);
        return QStringLiteral("MB");
    }
    value = double(bytes) / double(kBytesPerKB);
    return QStringLiteral("KB");
}

QString Utils::getSizeText(qint64 bytes)
{
    double value = 0.0;
    const QString unit = getUtilOfSize(bytes, value);
    return QStringLiteral("%1%2").arg(int(value)).arg(unit);
}

QString Utils::getTimeText(int seconds)
{
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3")
        .arg(twoDigits(seconds / 3600), twoDigits(seconds % 3600 / 60), twoDigits(seconds % 60));
}

QString Utils::getRecordedAndFreeText(qint64 recordedBytes, qint64 freeBytes)
{
    double recorded = 0.0;
    const QString recordedUnit = getUtilOfSize(recordedBytes, recorded);
    double free = 0.0;
    const QString freeUnit = getUtilOfSize(freeBytes, free);
    return QStringLiteral("%1 %2/%3 %4").arg(recorded, 0, 'f', 2).arg(recordedUnit).arg(free, 0, 'f', 2).arg(freeUnit);
}

QString Utils::toDoubleNumber(int n)
{
    const QString text = QString::number(n);
    return text.size() < 2 ? QStringLiteral("0") + text : text;
}

QStringList Utils::strSplitSkipEmpty(const QString& text, const QString& separator)
{
    return text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

qint64 Utils::getFileSize(const QString& path)
{
    return GetFileSize(path);
}

double Utils::getMediaDuration(const QString& path)
{
    if (isGif(path))
        return GetGIFFileInfo(path).duration;
    return GetMediaFileInfo(path).duration;
}

QRect Utils::getVideoRect(const QString& path)
{
    if (isGif(path)) {
        const GifFileInfo gif = GetGIFFileInfo(path);
        return gif.duration == 0.0 ? QRect() : QRect(0, 0, gif.width, gif.height);
    }
    const MediaFileInfo media = GetMediaFileInfo(path);
    return media.hasVideo ? QRect(0, 0, media.width, media.height) : QRect();
}

double Utils::getAudioDuration()
{
    return GetAudioRecordDuration();
}

bool Utils::RestorreAudioTempFiles()
{
    return RestoreAudioRecordTempFiles();
}

void Utils::setLineColor()
{
    SetBoxColor(kBoxLineColor, kBoxSecondColor);
    SetBoxCornerColor(kBoxLineColor);
    SetRecordBox(kBoxLineColor, kBoxSecondColor);
    SetPauseBox(kBoxLineColor, kBoxSecondColor);
}

bool Utils::suportVidoeType(RP_Format format)
{
    const int fileType = engineFileType(format);
    const int* codecs = GetAVFormatCodecs(fileType);
    if (!codecs)
        return false;
    Log("downloadFile", 1, "Video fileFormate is %d ,code format is %d", fileType, codecs[0]);
    return codecs[0] != 0;
}

QMap<RP_CodecType, QString> Utils::getSupportCodecs(RP_Format format)
{
    QMap<RP_CodecType, QString> supported;
    const int* codecs = GetAVFormatCodecs(engineFileType(format));
    if (!codecs)
        return supported;
    for (const int* codec = codecs; *codec != 0; ++codec) {
        const auto name = codecNames().constFind(RP_CodecType(*codec));
        if (name != codecNames().constEnd())
            supported.insert(name.key(), name.value());
    }
    return supported;
}

void* Utils::createAutoreleasePool()
{
    Log("Utils", 1, "createAutoreleasePool: no autorelease pool on this system");
    return nullptr;
}

void Utils::releaseAutoreleasePool(void* pool) { }

void Utils::autoreleasePoolPrint(const char* tag)
{
    std::printf("autorelease pool dump at %s\n", tag ? tag : "");
    std::fflush(stdout);
}

bool Utils::excuteFileUseQProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    process.waitForFinished(kProgramWaitMs);
    if (process.error() == QProcess::FailedToStart) {
        Log("excuteFile", 2, "file excute failed, %s", qUtf8Printable(program));
        return false;
    }
    return true;
}

void Utils::setTopWindowLevel(QWidget* widget, bool top)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    makeFloating(window);
    if (top)
        setWindowLevel(window, TopLevel);
}

void Utils::changeActivateWindow(QWidget* widget, bool activate)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    if (activate) {
        window->raise();
        widget->activateWindow();
    }
}

void Utils::changeWindowLevel(QWidget* widget, bool top)
{
    if (!widget)
        return;
    setWindowLevel(widget->window(), top ? TopLevel : NormalLevel);
}

void Utils::setFullScreenChanged(QWidget* widget, bool flag) { }

void Utils::keepAboveOverlays(QWidget* widget)
{
    if (!widget || !QX11Info::isPlatformX11())
        return;
    QWidget* window = widget->window();
    if (!hasHelper(window, AboveOverlaysKeeper::kName))
        new AboveOverlaysKeeper(window);
    restackOverlaysBelow(window);
}

int Utils::showMacWindowMessage(int type, QWidget* parent, const QString& text, int buttons)
{
    RyMessageBox box(parent, false);
    makeFloating(&box);

    switch (buttons) {
    case MsgButton_YesNoCancel:
        box.setButtons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        box.setDefaultButton(QDialogButtonBox::Yes);
        break;
    case MsgButton_OkCancel:
        box.setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        box.setDefaultButton(QDialogButtonBox::Ok);
        break;
    case MsgButton_Ok:
        box.setDefaultButton(QDialogButtonBox::Ok);
        break;
    default:
        break;
    }

    switch (type) {
    case MsgType_Question:
        box.setIcon(RyMessageBox::Question);
        break;
    case MsgType_Other:
        box.setIcon(RyMessageBox::ProductIcon);
        break;
    case MsgType_Warning:
        box.setIcon(RyMessageBox::Warning);
        break;
    default:
        box.setIcon(RyMessageBox::Information);
        break;
    }

    box.setMsgTitle(RyProductInfo::productName(QString()));
    box.setWindowModality(Qt::WindowModal);
    box.setLabelInfo(text);
    box.adjustSize();
    box.show();
    return box.exec();
}

void Utils::showNativeFileDialogGetDir(QString& path, const QString& title, QWidget* parent)
{
    const std::optional<RyModalAnswer> answer
        = runFileDialog(RyModalRequest::OpenDirectory, title, path, QString(), parent);
    path = answer ? answer->text : QString();
}

void Utils::showNativeFileDialogGetFiles(const QString& dir, QStringList& files, const QString& title, QWidget* parent)
{
    const std::optional<RyModalAnswer> answer = runFileDialog(RyModalRequest::OpenFiles, title, dir, QString(), parent);
    if (answer)
        files += answer->paths;
    else
        files.clear();
}

void Utils::showNativeFileDialogGetFile(QString& path, const QString& title, const QString& types, QWidget* parent)
{
    const std::optional<RyModalAnswer> answer = runFileDialog(RyModalRequest::OpenFile, title, path, types, parent);
    path = answer ? answer->text : QString();
}

void Utils::showNativeFileDialogSaveFile(QString& path, const QString& name, const QString& title, const QString& types)
{
    const QString proposed = path.isEmpty() ? name : QDir(path).filePath(name);
    const std::optional<RyModalAnswer> answer
        = runFileDialog(RyModalRequest::SaveFile, title, proposed, types, nullptr);
    path = answer ? answer->text : QString();
}

bool Utils::applicationIsInDarkMode()
{
    // A dark theme paints light text on dark windows.
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QRect Utils::screenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio), qRound(logical.width() * ratio),
        qRound(logical.height() * ratio));
}

QRect Utils::DisplayRectToScreen(int display, const QRect& rect)
{
    const CRect displayRect { double(rect.left()), double(rect.top()), double(rect.right()), double(rect.bottom()) };
    const CRect screen = ConvertDisplayRectToScreen(display, displayRect);
    Log("downloadFile", 1, "rcDisplay use index:%d leftTop(%1f,%1f),size: %1f*%1f ", display, screen.left, screen.top,
        screen.right - screen.left, screen.bottom - screen.top);
    return QRect(QPoint(int(screen.left), int(screen.top)), QPoint(int(screen.right), int(screen.bottom)));
}

bool Utils::isSameStorage(const QString& pathA, const QString& pathB)
{
    const QStorageInfo first(pathA);
    ensureExists(pathB);
    const QStorageInfo second(pathB);
    Log("downloadFile", 2, "storage1 name%s, storage2 name%s", qUtf8Printable(first.name()),
        qUtf8Printable(second.name()));
    // Volumes on this system rarely carry a name; the device and the mount point tell them apart,
    // and a rename works only within one mount.
    return first.isValid() && second.isValid() && first.device() == second.device()
        && first.rootPath() == second.rootPath();
}

QString Utils::appBundleIdentifier()
{
    return QGuiApplication::desktopFileName();
}

bool Utils::processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": a zombie has ended and only waits for its parent.
    const QByteArray line = status.readAll();
    const int nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size() || line.at(nameEnd + 2) == 'Z')
        return false;
    qDebug() << "current pid is running " << pid;
    return true;
}

quint32 Utils::toSecsSinceEpoch(const QDateTime& dateTime)
{
    return quint32(dateTime.toSecsSinceEpoch());
}

QDateTime Utils::fromSecsSinceEpoch(quint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds));
}

QString Utils::getProductBrandName()
{
    const QString brand = RyProductInfo::brand();
    Log("downloadFile", 1, "product brand : %s", qUtf8Printable(brand));
    return brandGroups().value(brand);
}

QString Utils::getAudioDriverName()
{
    return audioDriverNames().value(brandGroups().value(RyProductInfo::brand()));
}
