#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

// A line edit that shows the hint "Search" while it is empty and has no focus.
class SearchEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor textColor MEMBER m_textColor)
    Q_PROPERTY(int textHOffset MEMBER m_textHOffset)

public:
    explicit SearchEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_hint;
    int m_textHOffset = 20;
    QColor m_textColor { 0, 0, 0, 255 };
};
