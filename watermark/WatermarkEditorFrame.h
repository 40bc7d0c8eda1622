#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class WaterMarkData;

// Draws a watermark item over a capture of the region to be recorded and lets the user move and
// resize it with the mouse; every accepted change is written at once into the edited record, as
// margins and item size in pixels of the recording. Switched to display-only it is the management
// dialog's preview: the item centred, no handles, no mouse. Without a capture there is no telling
// what an editor pixel is in the recording, so the item cannot be dragged. UI thread only.
class WatermarkEditorFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QImage imgBtnOKThumb MEMBER m_imgBtnOKThumb)
    Q_PROPERTY(QImage imgBtnOKHoveThumb MEMBER m_imgBtnOKHoveThumb)
    Q_PROPERTY(QColor btnOKColor MEMBER m_btnOKColor)
    Q_PROPERTY(int btnOKFontSize MEMBER m_btnOKFontSize)
    Q_PROPERTY(QColor colorHoveState MEMBER m_colorHoveState)
    Q_PROPERTY(QColor colorPressState MEMBER m_colorPressState)
    // The capture: a skin that set it would replace the capture at the next polish.
    Q_PROPERTY(QImage imgBackGround MEMBER m_imgBackGround)
public:
    // What a drag changes, from where it starts on the item; sides add up to corners.
    enum MouseDragMode {
        NoDrag = 0,
        DragLeft = 1,
        DragTop = 2,
        DragRight = 4,
        DragBottom = 8,
        DragTopLeft = DragLeft | DragTop,
        DragTopRight = DragRight | DragTop,
        DragBottomLeft = DragLeft | DragBottom,
        DragBottomRight = DragRight | DragBottom,
        DragMove = DragLeft | DragTop | DragRight | DragBottom,
    };
    Q_ENUM(MouseDragMode)

    explicit WatermarkEditorFrame(QWidget* parent);

    // Takes the capture at path, shown over rect's size, as background and deletes the file. A
    // missing file changes nothing; an unreadable one leaves no background.
    void setBackGroundImg(QString path, QRect rect);

    // Edits data, which must outlive the frame, with the picture at path (empty: no item; a
    // picture that does not load keeps the item shown) or with image as the item. Reports the
    // item's size and places the item in a later turn of the event loop.
    void onSetMaterialInfo(QString path, WaterMarkData* data);
    void onSetMaterialInfo(QImage image, WaterMarkData* data);
    // Shows image, the item with its effects, in place of the item as loaded.
    void setItemThumbDraw(QImage image);
    QImage getOrgItemThumbDraw() const { return m_orgItemImage; }
    QImage getEditItemThumbDraw() const { return m_itemImage; }
    QImage getImgEditParam() const { return m_itemImage; }
    bool isImgEditParam() const { return m_effectsApplied; }

    // Draws an "OK" button beside the item; a press on it emits sgAcceptDlg().
    void setDrawBtnOk(bool draw);
    // Preview: the item fills the frame less a border, without handles, and the mouse is ignored.
    void disEnableRectItem();

    // Recording pixels per editor pixel; 1.0 without a background, when nothing is written.
    double getBackgroundScale() const;
    // value in recording pixels when toRecording, else in editor pixels; -1 (a free side) stays -1.
    int calculationMargin(int value, bool toRecording) const;
    QRect getBackGroundRect() const { return m_backgroundRect; }

public slots:
    // Places background and item anew from the frame's size and the record.
    void onCalculationRect();

signals:
    // The item's size in recording pixels: the record's when it is fixed, else the picture's.
    void itemSizeLoaded(bool bPic, int w, int h);
    void sgAcceptDlg();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class PointerState { Idle, Hover, Pressed, Released, Dragging };

    void calculateRects();
    QRect itemRectFromRecord() const;
    // Margins and size can only be written when the capture tells how editor and recording relate.
    bool hasBackground() const;
    bool canEditItem() const;
    void reportItemSize(QSize imageSize);
    void scheduleCalculationRect();

    bool isInMaterialRect(const QRect& rect, const QPoint& point) const;
    MouseDragMode dragModeAt(const QPoint& point) const;
    void applyDrag(const QPoint& point);
    void updateItemRect(const QRect& rect);
    void writeRecord();

    void paintSelection(QPainter& painter, const QColor& colour) const;
    void paintOkButton(QPainter& painter) const;
    bool isOkButtonShown() const;
    QRect okButtonRect() const;

    QImage m_imgBtnOKThumb;
    QImage m_imgBtnOKHoveThumb;
    QColor m_btnOKColor { 0xff, 0xff, 0xff };
    int m_btnOKFontSize = 12;
    QColor m_colorHoveState { 0xff, 0xff, 0x00 };
    QColor m_colorPressState { 0xff, 0x6a, 0x48 };
    // Already scaled to the capture's size on screen.
    QImage m_imgBackGround;

    QRect m_backgroundRect;
    QRect m_itemRect;
    QRect m_itemRectAtPress;
    QPointF m_pressPoint;
    QImage m_itemImage;
    QImage m_orgItemImage;
    // The capture file's pixel size; the recording's pixels.
    QSize m_captureSize { -1, -1 };
    MouseDragMode m_dragMode = NoDrag;
    PointerState m_pointerState = PointerState::Idle;
    bool m_selected = false;
    WaterMarkData* m_record = nullptr;
    bool m_drawBtnOk = false;
    bool m_displayOnly = false;
    bool m_effectsApplied = false;
};
