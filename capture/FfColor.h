#pragma once

#include <QColor>
#include <QFrame>

// The drawing-board palette embedded by the recording control bar and the screenshot dialog. The
// hosts read the drawing values back through the getters. Until the tools are offered, no tool is
// chosen and the getters report the starting values.
class FfColor : public QFrame {
    Q_OBJECT
public:
    explicit FfColor(QWidget* parent = nullptr);

    // Shows or hides the blur tools.
    void setHasBlur(bool hasBlur);

    int getFontSize() const;
    // Pen width in pixels for the current tool and size step.
    int getPainterSize() const;
    QColor getColor() const;
    QColor getBackgroundColor() const;

    // The number handed to the canvas for the next numbered callout.
    int numberNumber() const;
    // The canvas placed a callout: steps the number; the argument is not used.
    void setNumberNumber(int number);

signals:
    // A tool was chosen (0: none).
    void startCanvs(int shape);
    void stopCanvs(bool closePalette);
    void redo();
    void undo();
    void clear();
    void blurChanged(int value);

private:
    // The callout number shown to the user; the canvas counts from one below it.
    int m_calloutNumber = 1;
};
