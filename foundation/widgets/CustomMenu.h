#pragma once

#include <QMenu>

// The program's popup menu. It opens above other applications without activating the program; from
// its second showing on it takes the keyboard while open.
class CustomMenu : public QMenu {
    Q_OBJECT

public:
    explicit CustomMenu(QWidget* parent = nullptr);
    CustomMenu(const QString& title, QWidget* parent = nullptr);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void prepare();
    void onAboutToShow();

    bool m_firstShowing = true;
};
