#pragma once

#include "engine/EngineTypes.h"

#include <QColor>
#include <QFrame>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class Ui_FfColor;

// The pen size steps of the drawing tools. A fixed underlying type, so that any int a caller
// passes is a valid value and getLineSize can refuse it.
enum Line_Size : int {
    LineSize_Slim = 0,
    LineSize_Middle = 1,
    LineSize_Thick = 2,
    LineSize_Large = 3,
};

// Pen width in pixels of a tool at a size step; 1 for a step outside Slim..Large.
int getLineSize(CanvasShapes shape, Line_Size size);

// The font family that the hosts hand to their canvas for texts and callouts: the product's
// "fontFamily", else "Tahoma".
QString canvasFontFamily();

// The drawing-board toolbar that the screenshot dialog and the recording control bar embed. It
// draws nothing: every change re-announces the current tool with startCanvs(), and the host reads
// the drawing values back through the getters and hands them to its canvas.
class FfColor : public QFrame {
    Q_OBJECT
    // Size of a preset colour swatch, from the skin; read once, when the palette is built.
    Q_PROPERTY(int colorBtnWidth READ colorBtnWidth WRITE setColorBtnWidth)
    Q_PROPERTY(int colorBtnHeight READ colorBtnHeight WRITE setColorBtnHeigh)

public:
    explicit FfColor(QWidget* parent = nullptr);
    ~FfColor() override;

    // Shows or hides the blur tool.
    void setHasBlur(bool hasBlur);

    QColor getColor() const { return m_penColor; }
    // The second colour of a numbered callout.
    QColor getBackgroundColor() const { return m_backgroundColor; }
    // Text size in points.
    int getFontSize() const;
    // Pen width in pixels for the current tool and size step.
    int getPainterSize() const;
    // The tool chosen last; Blur also while its box select is on.
    CanvasShapes getCanvsType() const { return m_currentTool; }
    // The number handed to the canvas for the next numbered callout.
    int numberNumber() const;
    int getBlurValue() const;
    // Leaves drawing without announcing it: no tool, the hint shown.
    void setStopCanvs();

    int colorBtnWidth() const { return m_colorBtnWidth; }
    void setColorBtnWidth(int width) { m_colorBtnWidth = width; }
    int colorBtnHeight() const { return m_colorBtnHeight; }
    void setColorBtnHeigh(int height) { m_colorBtnHeight = height; }

public slots:
    // The canvas placed a callout: steps the shown number without re-announcing the tool, which
    // would come back to the canvas as a change. The argument is not used.
    void setNumberNumber(int number);

signals:
    // A tool was chosen, or a drawing value changed while it is active (0: no tool).
    void startCanvs(int shape);
    // false: the active tool was put down; true follows when the user leaves editing.
    void stopCanvs(bool closePalette);
    void redo();
    void undo();
    void clear();
    // Blur strength, 1..20.
    void blurChanged(int value);

private slots:
    void onStartCanvas(QAbstractButton* toolButton);
    // Re-announces the tool after a change of a drawing value.
    void announce();
    // The clicked one of the pen and background buttons becomes the colour that edits change.
    void checkSetWichColor(QAbstractButton* clicked);
    void onSwatchClicked(QAbstractButton* swatch);
    // From the RGB spin boxes.
    void setColor();
    void onLineEdited(const QString& text);
    void showPersetColor();
    void showCustomColor();
    void onQuitEdit();

private:
    void keepPlacesOfToolSettings();
    void buildPalette();
    void connectControls();
    void showNoTool();
    // Box blur while box select is on (the current tool stays Blur), else the current tool.
    int announcedShape() const;
    void applyColour(const QColor& colour);
    void showInSpinBoxes(const QColor& colour);
    void showInHexField(const QColor& colour);
    void showPenSwatch();

    std::unique_ptr<Ui_FfColor> m_ui;
    CanvasShapes m_currentTool = Canvas_None;
    QColor m_penColor = Qt::red;
    QColor m_backgroundColor = Qt::white;
    bool m_colourTargetIsPen = true;
    int m_colorBtnWidth = 10;
    int m_colorBtnHeight = 10;
    QButtonGroup* m_toolButtons = nullptr;
    QButtonGroup* m_sizeButtons = nullptr;
    // Pen or background colour: which one colour edits change.
    QButtonGroup* m_colourTargets = nullptr;
    QAbstractButton* m_lastToolButton = nullptr;
};
