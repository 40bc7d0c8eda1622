#pragma once

#include "RyDialogBase.h"

#include <QList>
#include <QString>

#include <memory>

class CompositedImage;
class QCloseEvent;
class QTimer;
class Ui_DlgLockWindow;

// Lets the user choose the windows of a window recording and how they are used (one window, all
// but the checked ones, or only the checked ones), with a live picture of what such a recording
// takes. Keeps its list current while open; OK writes the choice into the recording settings.
class DlgLockWindow : public RyDialogBase {
    Q_OBJECT
    Q_PROPERTY(int ElideItem READ elideItem WRITE setElideItem)
public:
    explicit DlgLockWindow(QWidget* parent);
    ~DlgLockWindow() override;

    // Checks the active mode's button and tells the owner whether the region box should show.
    void initModeSelected();
    // The shown name of the window chosen last in single mode.
    QString getWindowName() const;
    void intiComposited();

    // Why the window modes cannot be used in this session, shown where the modes are offered.
    static QString windowModesNeedX11();

    int elideItem() const { return m_elideItem; }
    void setElideItem(int width) { m_elideItem = width; }

signals:
    void showRegionBox(bool en);

public slots:
    void initWindowList();
    void onChangeModle();
    void onSelectChange();
    void onAccept();
    void onChbStateChange();
    void onTimerOut();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // On a session whose screen comes through the desktop's portal the modes cannot keep their
    // promise: the tip says so and the choice stays out of reach.
    void showModesUnavailable();
    // Single selection in single mode, none where rows carry check boxes.
    void applyListMode();
    void appendRow(int id, const QString& name);
    int rowId(int row) const;
    // The ids of the checked rows, in row order.
    QList<int> checkedRows() const;

    std::unique_ptr<Ui_DlgLockWindow> m_ui;
    const bool m_modesAvailable;
    int m_mode = 0;
    std::unique_ptr<CompositedImage> m_composited;
    int m_selectedId = 0;
    QList<int> m_checkedIds;
    QString m_windowName;
    int m_elideItem = 260;
    QTimer* m_refreshTimer = nullptr;
};
