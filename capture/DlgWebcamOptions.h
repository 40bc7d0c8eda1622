#pragma once

#include "PhotoFileName.h"
#include "RyDialogBase.h"

#include <memory>

namespace Ui {
class DlgWebcamOptions;
}

// The webcam's small preferences: which camera, which resolution preset (the engine offers none),
// where the webcam overlay sits by default, and a button that takes a photo with the open camera.
// OK keeps the choices in the recording model for this run.
class DlgWebcamOptions : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgWebcamOptions(QWidget* parent);
    ~DlgWebcamOptions() override;

public slots:
    void accept() override;
    void initCamera();
    void onChangeDevice();
    void onSnapshot();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool choicesChanged() const;
    void storeChoices();

    std::unique_ptr<Ui::DlgWebcamOptions> m_ui;
    PhotoFileName m_photoName;
};
