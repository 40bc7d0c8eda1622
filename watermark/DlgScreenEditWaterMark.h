#pragma once

#include "RyDialogBase.h"

#include <memory>

class Ui_DlgScreenEditWaterMark;
class WatermarkEditorFrame;

// The frameless window laid over a captured region of the screen in which the user places a
// watermark freely. The editor frame writes the placement into its record as the user drags, so
// closing with the "OK" button and with Escape both keep it.
class DlgScreenEditWaterMark : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgScreenEditWaterMark(QWidget* parent);
    ~DlgScreenEditWaterMark() override;

    WatermarkEditorFrame* getScreenEditWaterMarkFrame() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui_DlgScreenEditWaterMark> m_ui;
};
