#pragma once

#include "HistoryFileUtils.h"
#include "Singleton.h"

#include <QObject>
#include <QRect>
#include <QString>

// The application-wide signal hub through which parts that do not know each other talk. Engine
// adapters emit here from the engine's threads; receivers live on the UI thread, and those that
// touch widgets connect queued. The hub has no slots; addHistoryFile is its one operation.
class SignalsTransfer : public QObject, private Singleton<SignalsTransfer> {
    Q_OBJECT
public:
    // Created on first use, on the UI thread, before the engine starts.
    using Singleton::instance;
    // Deletes the hub and every connection to it; a later instance() makes a fresh one.
    using Singleton::release;

    // Stores the saved file at the front of the recordings list, then announces it. UI thread.
    void addHistoryFile(
        const QString& path, int type, const QString& resolution, const QString& duration, const QString& size);

signals:
    void toHideMainWindow();
    void RRBeginDrag();
    void RREndDrag(QRect rect);
    void toShowWindowAndRegion();
    void endSelectRegion(QRect rect);
    void screenRectChanged(QRect rect);
    void recordStop();
    void recordErrorOccur(int errCode);
    void dealRecordStopUI();
    void cameraDeviceChange();
    void cameraErrorOccurred(bool b);
    void cameraRecordError();
    void cameraRecordFinish(bool b);
    void audioRenderChange();
    void audioCaptureChange();
    void displayChange();
    void cameraDlgClose();
    void hotKeyPressed(int keyType);
    void hotKeyEnable(bool en);
    void canvasNumChange(int n);
    void showHistory();
    void dockIconClicked();
    void onAddHistoryFile(HistoryFileUtils::HistoryFile historyFile);
    void OnTrimCancel();
    void OnTrimOK(double trimBegin, double trimEnd);
    void OnExportCompleted(bool bSuccessed);
    void OnStatueChanged(int status);
    void uninstallAudioDeiver();
    void toSetVideoEnable(bool en);
    // The status item asks for the open preview.
    void toShowPreview();

private:
    SignalsTransfer();

    friend class Singleton<SignalsTransfer>;
};
