#pragma once

#include <QCommonStyle>

// A style that sets the size of menu-item icons.
class CusMenuItemIconStyle : public QCommonStyle {
public:
    CusMenuItemIconStyle() = default;

    void SetCustomSize(int size) { m_customSize = size; }
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;

private:
    int m_customSize = 18;
};
