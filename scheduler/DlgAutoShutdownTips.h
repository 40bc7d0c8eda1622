#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class DlgAutoShutdownTips;
}

// The notice between the end of a timed or scheduled recording and its completion action: it
// counts 30 seconds down and then accepts itself; Cancel rejects it. The global hotkeys are off
// while it is open.
class DlgAutoShutdownTips : public QDialog {
    Q_OBJECT
public:
    DlgAutoShutdownTips(const QString& text, QWidget* parent);
    ~DlgAutoShutdownTips() override;

    // Runs the notice, or hands it to a test's modal answerer.
    int exec() override;
    void done(int result) override;

public slots:
    // One second of the countdown.
    void updateTips();
    void onReject();

private:
    void enableHotkeys();

    std::unique_ptr<Ui::DlgAutoShutdownTips> m_ui;
    QTimer m_timer;
    int m_count = 30;
    bool m_hotkeysEnabled = false;
};
