#pragma once

#include "RyDialogBase.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class CScreenCanvasObject;
class QKeyEvent;
class QResizeEvent;
class QShowEvent;
class Ui_DlgSnapshot;

// One interactive screenshot. The engine shows its capture overlay, where the user selects a
// region and draws on it; this dialog is the small toolbar beside the selection, with the drawing
// tools and the actions Copy, Save, Close, Full screen and Pin to screen. In region-pick mode it
// shows nothing: the first selection is saved at once and handed back with cusSnapshotSave.
//
// finished(0) says the screenshot is over without a picture to place; the owner deletes the
// dialog then, or after handling pictureSave. UI thread only: the engine calls back on it.
class DlgSnapshot : public RyDialogBase {
    Q_OBJECT
public:
    DlgSnapshot(QWidget* parent, bool regionPick);
    ~DlgSnapshot() override;

    // Starts the engine's selection; a capture held before is released. False when the selection
    // could not start (nothing will be reported).
    bool createImageCapture();
    // Places the toolbar beside a selection (screen pixels, inclusive corners).
    void OnSizeChanged(QRect rect);
    // A completed selection (screen pixels, inclusive corners).
    void OnStartEdit(QRect rect);
    void OnEndResize();
    void OnNumberChanged(int number);
    void setNumberChange(int number);
    // Releases the capture and forgets its canvas.
    void deleteObjCapture();
    void onCusSnapshotSave(QRect rect);
    void onCancelWindow();

signals:
    void paintToScreen(QImage img);
    void pictureSave(QString filePath, QString fileFmt);
    // The picked region's picture and the region; an empty path when there is no picture.
    void cusSnapshotSave(QString path, QRect rcSelect);

public slots:
    void onRedo();
    void onUndo();
    void onStartCanvas(int shape);
    void onStopCanvas();
    void onClear();
    void onChangeBlur(int value);
    void onSave();
    void onCopy();
    void OnClose();
    void onFull();
    void onPaintToScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Snapshot;
    class CanvasEvent;

    // The engine's overlay closed, or Escape was pressed on it.
    void onOverlayClosed();
    // The canvas object, fetched on first use; null without a capture.
    CScreenCanvasObject* canvas();
    bool hasCapture() const;

    std::unique_ptr<Ui_DlgSnapshot> m_ui;
    std::unique_ptr<Snapshot> m_snapshot;
    QRect m_selection; // the selection the toolbar was placed beside, screen pixels
    const bool m_regionPick;
};
