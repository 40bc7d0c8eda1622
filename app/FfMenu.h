#pragma once

#include <QFrame>
#include <QList>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class Ui_FfMenu;

// A popup frame with a scrollable column of checkable buttons, one checked at a time, and an
// optional "Manage" button below. Frames added to the column (headers) take no part in the choice.
class FfMenu : public QFrame {
    Q_OBJECT

public:
    explicit FfMenu(QWidget* parent = nullptr);
    ~FfMenu() override;

    void addButton(QAbstractButton* button);
    void addButtons(const QList<QAbstractButton*>& buttons);
    // Deletes the button; one that this menu does not hold is left alone.
    void removeButton(QAbstractButton* button);
    void addFrame(QFrame* frame);
    // Deletes the frame; one that this menu does not hold is left alone.
    void removeFrame(QFrame* frame);
    // Leaves no button checked; the group stays exclusive.
    void clearButtonChecked();
    void setManagerBtnVisable(bool visible);

signals:
    void buttonClicked(QAbstractButton* button);
    void manageClicked(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_FfMenu> m_ui;
    QButtonGroup* m_group = nullptr;
};
