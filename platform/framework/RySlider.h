#pragma once

#include <QSlider>

// A slider whose handle jumps to the clicked place on the groove.
class RySlider : public QSlider {
    Q_OBJECT
public:
    explicit RySlider(QWidget* parent = nullptr);

    void setFlagValue(int value) { m_flagValue = value; }
    int getFlagValue() const { return m_flagValue; }

    // A pixel position along the slider (x when horizontal, y when vertical) as a value that puts
    // the handle's centre there, and back.
    int pixelPosToRangeValue(int pos) const;
    int rangeValueToPixelPos(int value) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Where handle centres can lie along the groove: the first position and how many there are.
    void centreSpan(int& start, int& span) const;
    // Whether values grow against the pixel direction (right to left, or bottom to top).
    bool upsideDown() const;

    int m_flagValue = 0;
};
