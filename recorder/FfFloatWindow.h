#pragma once

#include "RyWidgetBase.h"

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <QSequentialAnimationGroup>
#include <QVector>

#include <memory>
#include <optional>

class DlgPaintToScreen;
class MainWindow;
class QAction;
class QMenu;
class QRadioButton;
class QToolButton;
namespace Ui {
class FfFloatWindow;
}

// Where a panel that crosses a screen edge goes when it slides away, and where its tab stands.
struct FloatWindowDock {
    QPoint hidePos;
    QPoint tabPos;
};

// The docking rule of the floating panel: the first edge the panel crosses far enough, tested left,
// right, top, bottom, takes it out of sight behind that edge; nothing when it crosses none. The
// tab stands a quarter of its size outside the screen, offset along the edge by tabOffset.
std::optional<FloatWindowDock> floatWindowDock(
    const QRect& panel, const QRect& screen, const QPoint& showPos, const QSize& tabSize, const QPoint& tabOffset);

// A small always-on-top panel with the recorder's main controls. Dragged partly off a screen edge
// it slides out of sight behind it, leaving a tab at the edge; the pointer on the tab brings it
// back. It only emits signals; its owner connects them to the recording logic. UI thread.
class FfFloatWindow : public RyWidgetBase {
    Q_OBJECT
    Q_PROPERTY(QImage halfPic MEMBER m_halfPic)
    Q_PROPERTY(QImage halfPicShadow MEMBER m_halfPicShadow)
    Q_PROPERTY(int maxPresetButtonLen MEMBER m_maxPresetButtonLen)
    Q_PROPERTY(int hoverImgOffsetX MEMBER m_hoverImgOffsetX)
    Q_PROPERTY(int hoverImgOffsetY MEMBER m_hoverImgOffsetY)
public:
    explicit FfFloatWindow(QWidget* parent = nullptr);
    ~FfFloatWindow() override;

    // Enables or disables both ways to start a recording.
    void setCanStart(bool canStart);
    void setMainwindow(MainWindow* mainWindow);
    void changeLanguage();

signals:
    void start();
    void showMain();
    // Starts the next queued slide.
    void mouseMove();
    void taskTriggered();
    void showOptions();
    void snapshot();
    void switchOffMoniter(bool on);
    void changeMoniter(int index);
    void switchOffCamera(bool on);
    void changeCamera(int index);
    void speakerChanged(bool on);
    void microphonerChanged(bool on);
    void actionTriggeredFromFloatWindow(QAction* action);

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct DeleteLater {
        void operator()(QObject* object) const;
    };

    void buildPanelMenu();
    // A menu of the button with its one "OFF" entry; chosen entries go to onEntryChosen.
    void buildDeviceMenu(QToolButton* button, const QString& objectName, QVector<QRadioButton*>& entries);
    void translatePanelMenu();
    // The button keeps its state: only the entries of its menu change it.
    void openDeviceMenu(QToolButton* button);
    void onEntryChosen(QToolButton* button, QRadioButton* entry);
    void track();
    bool anyMenuOpen() const;
    // False when the panel does not cross an edge far enough, or may not slide now.
    bool slideOut();
    void slideIn();
    void queueSlide(const QPoint& to, bool slidesIn);
    void startNextSlide();
    void onSlideFinished(bool slidIn);

    std::unique_ptr<Ui::FfFloatWindow> m_ui;
    std::unique_ptr<DlgPaintToScreen, DeleteLater> m_tab;
    QImage m_halfPic;
    QImage m_halfPicShadow;
    QMenu* m_panelMenu = nullptr;
    QAction* m_actStart = nullptr;
    QAction* m_actShowMain = nullptr;
    QAction* m_actTask = nullptr;
    bool m_pressed = false;
    bool m_mayDock = false;
    bool m_pointerInside = false;
    bool m_docked = false;
    // Where the panel stands fully visible; (0,0) until it first slides out.
    QPoint m_showPos;
    QPoint m_hidePos;
    QPoint m_tabPos;
    // The pointer's offset from the panel's corner while it drags the panel.
    QPoint m_dragOffset;
    QSequentialAnimationGroup m_slides;
    MainWindow* m_mainWindow = nullptr;
    int m_maxPresetButtonLen = 100;
    int m_hoverImgOffsetX = 0;
    int m_hoverImgOffsetY = 0;
    QVector<QRadioButton*> m_moniterEntries;
    QVector<QRadioButton*> m_cameraEntries;
    QBasicTimer m_trackingTimer;
};
