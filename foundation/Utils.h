#pragma once

#include "engine/RecordEnums.h"

#include <QDateTime>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// Static helpers every part of the program uses: the folders it writes into, sizes, media facts and
// codec names, the common message box, the file dialogs, window levels and small desktop queries.
class Utils {
public:
    Utils() = delete;

    // Folders and files. Every folder getter creates the folder before returning it.
    static void ensureExists(const QString& path);
    static QString appDataLocation();
    static QString getAppDataLocation();
    static QString selectRecorderTmpRoot();
    static QString getAppLogPath();
    static QString getRecorderTmpRoot();
    static QString getOriginalRecorderTmpPath();
    // Deletes the temporary folder with what the program made in it, but only when that folder is
    // the program's own (named like the default one); anything else is left in place.
    static void removeTempRoot();
    static QString getVideoOutputPath();
    static void setVideoOutputPath(const QString& path);
    static QString getOriginalVideoOutputPath();
    static QString getSnapshotPath();
    static void setSnapshotPath(const QString& path);
    static QString getOriginalSnapshotPath();
    // The extension of the last recording, kept without its dot ("gif").
    static void setFileSuffix(const QString& suffix);
    static QString getFileSuffix();
    // Free bytes of the file system holding the folder of path (created first); ok false and 0
    // when they cannot be measured.
    static qint64 freeDiskSize(const QString& path, bool& ok);

    // Downloads url to localPath, resuming an earlier partial download (one with localPath +
    // ".total" beside it), and verifies the file against the MD5 digest md5; an empty md5 is
    // fetched from url + ".md5" into localPath + ".md5". A file already there that matches is
    // kept without any transfer. Returns 0 when the file is there and verified, 1 on failure, 2
    // when it failed for lack of disk space. The callback, when not null, gets the bytes held and
    // the full length as they grow; false from it cancels.
    static int downloadFile(const QString& localPath, const QString& url, const QString& md5,
        bool (*callback)(long long done, long long total, void* userData), void* data);
    // Whether the file's MD5 digest is md5 (hexadecimal, either case).
    static bool checkHash(const QString& path, const QString& md5);
    // The digest in the text of an ".md5" file: its first word ("<digest>  <file name>").
    static QString getMD5FromFileContents(const QString& text);

    // Sizes and numbers. The unit is "KB", "MB" or "GB" (binary multiples); value gets the count
    // in that unit.
    static QString getUtilOfSize(qint64 bytes, double& value);
    // The size as the recordings list shows it: the whole count of its unit, then the unit ("12MB").
    static QString getSizeText(qint64 bytes);
    // A recorded length as "hh:mm:ss"; hours go on past 24.
    static QString getTimeText(int seconds);
    // A running recording's size beside the free space, two decimals each ("1.50 MB/100.00 GB").
    static QString getRecordedAndFreeText(qint64 recordedBytes, qint64 freeBytes);
    static QString toDoubleNumber(int n);
    static QStringList strSplitSkipEmpty(const QString& text, const QString& separator);

    // Media facts, through the recording engine.
    static qint64 getFileSize(const QString& path);
    static double getMediaDuration(const QString& path);
    // (0, 0, width, height) of the picture; the null rectangle for a file without one.
    static QRect getVideoRect(const QString& path);
    static double getAudioDuration();
    static bool RestorreAudioTempFiles();
    // Gives the engine the colours of its region and recording boxes.
    static void setLineColor();

    // Formats and codecs.
    static bool suportVidoeType(RP_Format format);
    static QMap<RP_CodecType, QString> getSupportCodecs(RP_Format format);

    // Run-time support. There is no autorelease pool on this system: the handle is null and the
    // calls only mark the place in the log.
    static void* createAutoreleasePool();
    static void releaseAutoreleasePool(void* pool);
    static void autoreleasePoolPrint(const char* tag);
    // Runs the program and waits up to 30 s; false only when it could not be started.
    static bool excuteFileUseQProcess(const QString& program, const QStringList& arguments);

    // Window level and activation. Floating windows do not take the focus when shown, are on
    // every workspace and, with top, stay above other applications' windows.
    static void setTopWindowLevel(QWidget* widget, bool top);
    static void changeActivateWindow(QWidget* widget, bool activate);
    static void changeWindowLevel(QWidget* widget, bool top);
    static void setFullScreenChanged(QWidget* widget, bool flag);
    // Keeps the window above the program's windows that the window manager does not manage (the
    // screen overlays), which otherwise stay above every managed window, for as long as it lives.
    static void keepAboveOverlays(QWidget* widget);

    // The common message box: a MsgType icon, a MsgButton set; returns the standard button chosen.
    static int showMacWindowMessage(int type, QWidget* parent, const QString& text, int buttons);

    // File dialogs, kept above the program's floating windows. Allowed types are extensions joined
    // by "*" ("mp4*mov"). Cancel empties the result.
    static void showNativeFileDialogGetDir(QString& path, const QString& title, QWidget* parent);
    // OK appends the chosen files to files; Cancel empties it.
    static void showNativeFileDialogGetFiles(
        const QString& dir, QStringList& files, const QString& title, QWidget* parent);
    // path: the starting folder on entry, the chosen file on return.
    static void showNativeFileDialogGetFile(QString& path, const QString& title, const QString& types, QWidget* parent);
    // path: the starting folder on entry, the full chosen path on return.
    static void showNativeFileDialogSaveFile(
        QString& path, const QString& name, const QString& title, const QString& types);

    // Desktop and process queries.
    static bool applicationIsInDarkMode();
    // The default screen, in the engine's physical pixels; null without a screen.
    static QRect screenGeometry();
    // A rectangle of display `display` in global screen coordinates.
    static QRect DisplayRectToScreen(int display, const QRect& rect);
    // Whether a file moves between the two paths without being copied (pathB is created first).
    static bool isSameStorage(const QString& pathA, const QString& pathB);
    static QString appBundleIdentifier();
    static bool processIsRunning(qint64 pid);
    static quint32 toSecsSinceEpoch(const QDateTime& dateTime);
    static QDateTime fromSecsSinceEpoch(quint32 seconds);
    static QString getProductBrandName();
    static QString getAudioDriverName();
};
