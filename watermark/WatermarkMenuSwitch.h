#pragma once

#include "library/RecordHistoryTool.h"

// The tool strip's watermark switch over the watermark library, its drop-down and its management
// dialog.
class WatermarkMenuSwitch : public RecordHistoryTool::WatermarkSwitch {
public:
    int currentIndex() const override;
    void setCurrentIndex(int index) override;
    QString name(int index) const override;
    void render(int index) override;
    QDialog* makeMenu(RecordHistoryTool* strip) override;
    void fillMenu(QDialog* menu, int index) override;
    void placeMenu(QDialog* menu, QWidget* anchor) override;
    QDialog* makeManager(QWidget* parent) override;
    std::optional<int> managedChoice(QDialog* manager) const override;
    void saveLibrary() override;
};
