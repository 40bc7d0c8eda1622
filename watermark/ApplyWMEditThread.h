#pragma once

#include "WaterMarkData.h"

#include <QImage>
#include <QString>
#include <QThread>

// One rendering of a watermark's effects off the UI thread: loads the picture, paints its drop
// shadow and opacity, and with saving writes the result as the library's cache picture. Or, given
// an already edited picture, only saves that. Everything it reads is copied in before start(), so
// the caller's record may change while it runs.
class ApplyWMEditThread : public QThread {
    Q_OBJECT
public:
    explicit ApplyWMEditThread(QObject* parent = nullptr);

    void onSetParam(const QString& path, const ShadowParam& shadow, double opacity, bool save);
    // Save mode: run() only saves image as the cache picture.
    void onSetSaveImgEdited(const QImage& image);
    void onSetSaveImgEditedPath(const QString& path);

    // Valid after finished().
    QImage getImgEdited() const { return m_imgEdited; }
    // Where the result was saved; empty when the rendering or the save failed.
    QString getSavedImgPath() const { return m_strSavedImgPath; }
    // Why the picture was refused, for the user; empty unless it was too large to read.
    QString getRefusal() const { return m_refusal; }

protected:
    void run() override;

private:
    void render();
    // Replaces the cache picture with image; its path, or empty when it cannot be written.
    QString saveAsCachePicture(const QImage& image);

    QString m_strImgPath;
    ShadowParam m_shadow;
    double m_dOpacity = 1.0;
    QImage m_imgEdited;
    bool m_bSave = false;
    QString m_strSavedImgPath;
    bool m_bSaveOnly = false;
    QImage m_saveImgEdited;
    QString m_refusal;
};
