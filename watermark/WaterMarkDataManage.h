#pragma once

#include "WaterMarkData.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class ApplyWMEditThread;
class QGraphicsEffect;
class QSaveFile;
class QWidget;

// The process-wide watermark manager: the library of watermarks and its file "WaterMark.json", the
// watermark chosen for recording, text rendered to pictures, shadow and opacity baked into the
// cache picture of the chosen watermark, and its place in a recording handed to the engine.
// Everything runs on the UI thread; only the rendering of effects runs on a worker thread while
// the caller waits.
class WaterMarkDataManage : public QObject {
    Q_OBJECT
public:
    // Created on first use; lives until the process ends.
    static WaterMarkDataManage* instance();

    // The library folder's files.
    // folder + name + "." + suffix; without overwrite the first of name, name1, name2, ... not
    // taken. Empty when the folder cannot be made.
    static QString getWaterMarkPngSavePath(bool overwrite, const QString& name, const QString& suffix);
    static QString getWaterMarkDataSavePath(bool create);
    // Deletes a picture the library made: only files inside the library folder, never the default
    // picture. Anything else (a user's own picture a record names) stays.
    static void removeWaterMarkPngPath(const QString& path);
    // Reads "WaterMark.json" into the list; false when there is no readable, well-formed file.
    bool loadWaterMarkDataFile();
    // Writes the list to "WaterMark.json" atomically; an empty list, or a failed write, leaves the
    // old file as it was. False when nothing was written.
    bool saveWaterMarkDataFile();
    // Appends the default picture and text watermarks.
    void onLoadDefultWaterMarkData();

    // The program's own picture, the source of the default picture WaterMark.png.
    static QString resourcePicturePath();

    // Recording: renders and places the chosen watermark for a recording of size and passes it to
    // the engine; false (the engine's watermark switched off) when there is none.
    bool useWaterMark(QSize size);
    // The picture to burn in (the cache picture) and its rectangle in a frame reduced to fit
    // 3840x2160; empty when there is none.
    QString makeWaterMark(QSize size, QRect& rect);
    static QRect onCalculationRect(const QRect& frame, QSize picture, const WaterMarkData* data);
    // The frame a recording of size is placed in: reduced to fit 3840x2160 above that many pixels.
    static QRect placementFrame(QSize size);

    // Text watermarks: renders the text to a transparent PNG and points the record at it (empty
    // path when it cannot be saved).
    void generateTextMarkFile(WaterMarkData* data);
    static QString getTextMarkFilePath(const QString& name);
    // Whether path is one of the text pictures this manager renders.
    static bool isTextMarkFilePath(const QString& path);

    // Re-renders the cache picture for the record at index (the default record outside the list).
    void saveCurWaterMarkEditImg(int index);
    QString getWatermarkName(int index) const;
    // Places popup beside rect of anchor: below it, or above when it would leave the screen.
    static void setPosShowDlg(QWidget* popup, QWidget* anchor, QRect rect);

    // Effects. Renders the record's picture with its shadow and opacity on a worker thread while
    // the caller waits (behind a wait box on parent when given); with save, the result becomes the
    // cache picture. A null image when the record has no effect (then, with save, the picture is
    // copied to the cache as it is).
    QImage onApplyImgEditParamThread(WaterMarkData* data, bool save, QWidget* parent);
    // Saves an edited picture as the cache picture behind a wait box on parent.
    void onSaveImgEditedThread(QImage* image, QWidget* parent);
    // Renders with saving and returns the saved path: empty when the record has no effect or the
    // rendering failed.
    QString onApplyImgEditParamThread(WaterMarkData* data, const QString& path);
    // The same rendering on the calling thread, saved to a text-picture path the record then names.
    void onApplyImgEditParam(WaterMarkData* data);
    // image painted through effect onto a transparent picture grown by extentX and extentY on
    // every side.
    // Takes ownership of effect.
    static QImage applyEffectToImage(const QImage& image, QGraphicsEffect* effect, int extentX, int extentY);
    // image with shadow's drop shadow, grown by its offsets and blur so that the shadow is whole.
    static QImage applyShadow(const QImage& image, const ShadowParam& shadow);
    static QImage onApplyOpacityImg(const QImage& image, double opacity);
    // The cache picture's path.
    static QString cachePicturePath();

    // Tests make the library file's commit fail through this; null restores the real commit.
    using FileCommitter = std::function<bool(QSaveFile&)>;
    static void setFileCommitter(FileCommitter committer);

    // The watermark used for recording; -1 for none. Callers write it and store "WatermarkIndex".
    int m_nCurIndex = -1;
    // The library in display order. Callers change it and save it with saveWaterMarkDataFile().
    QList<WaterMarkData> m_lstWaterMarkData;

private:
    WaterMarkDataManage();
    static QString libraryFolder(bool create);
    // Runs thread to its end, behind a wait box of loadType on parent when given.
    void runAndWait(ApplyWMEditThread* thread, QWidget* parent, int loadType);
    // Tells the user why a watermark picture is left out, in a box on parent when given.
    static void showRefusal(const QString& refusal, QWidget* parent);

    static WaterMarkDataManage* m_pInstance;
};
