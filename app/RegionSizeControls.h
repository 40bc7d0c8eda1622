#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class CustomMenu;
class QAction;
class QWidget;
class RyComboboxViewItemDelegate;
class Ui_MainWindow;

// The recording page's region controls: full screen or a custom size, the size inputs, the ratio
// lock, the around-mouse menu and the display list. They keep the stored region and the region box
// in step with what the user sets.
class RegionSizeControls : public QObject {
    Q_OBJECT

public:
    // The widgets are the panel's; the menus become the panel's children.
    RegionSizeControls(Ui_MainWindow& ui, QWidget* panel);

    QSize displaySize() const;
    // Sets the size inputs without a size change following.
    void setSizeInputs(const QSize& size);
    void setFullChecked(bool full);
    // The size inputs' ranges and the "Custom" menu's sizes follow the display in use.
    void fitToDisplay();
    // Sets the size actions of the "Custom" menu visible where the display is large enough.
    void showCustomSizeMenu();
    // With the ratio lock on, the edge typed last (widthLeads) decides the other.
    QRect setCustomRegionBox(int width, int height, bool centre, bool widthLeads = false);
    // The region the user drew, or the webcam window's: the inputs, the stored region and the box take it.
    void takeSelectedRegion(const QRect& rect);
    RyComboboxViewItemDelegate* displayDelegate() const { return m_displayDelegate; }

    void onSetFullRegionBox();
    void showCustomMenu();
    void onCustomMenu(QAction* action);
    // A size input changed; widthLeads when it was the width.
    void onSizeChange(bool widthLeads);
    void onBtnLockClicked();
    void onSpecialMenu(QAction* action);
    void onAroundMouseRecord(QAction* action);
    void onDisplayChange();
    void onDisplayIndexChange(int index);

signals:
    // "Follow the mouse" or an around-mouse size was chosen: the recording starts.
    void recordRequested();
    // The display list has a new row painter, which wants the panel's colours.
    void displayDelegateChanged();
    // Another display is in use and the region is fitted to it: the region box follows.
    void displayApplied();

private:
    void initCustomMenu(QWidget* panel);
    void initAroundMouseMenu(QWidget* panel);
    void retranslateAroundMouseMenu();
    void showLock(bool locked);

    Ui_MainWindow& m_ui;
    CustomMenu* m_aroundMouseMenu = nullptr;
    CustomMenu* m_aroundMouseSubMenu = nullptr;
    QAction* m_followMouseAction = nullptr;
    QAction* m_currentAreaAction = nullptr;
    RyComboboxViewItemDelegate* m_displayDelegate = nullptr;
};
