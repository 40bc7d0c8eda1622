#pragma once

#include "RyDialogBase.h"

#include <QDialogButtonBox>

class QLabel;
class QPushButton;

// The framework's modal message box. exec() and the static helpers return the standard button
// that closed it (QDialogButtonBox::StandardButton value: Ok 0x400, Yes 0x4000, No 0x10000,
// Cancel 0x400000); Escape or closing the window gives the escape button.
class RyMessageBox : public RyDialogBase {
    Q_OBJECT
public:
    // Framework icon numbers.
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4, ProductIcon = 6 };

    explicit RyMessageBox(QWidget* parent = nullptr, bool staysOnTop = false);

    void setIcon(int icon);
    int icon() const { return m_icon; }
    // The box's title (its window title).
    void setMsgTitle(const QString& title);
    QString msgTitle() const;
    void setLabelInfo(const QString& text);
    QString labelInfo() const;

    // Replaces the buttons (the box starts with Ok).
    void setButtons(QDialogButtonBox::StandardButtons buttons);
    QDialogButtonBox::StandardButtons buttons() const;
    // Adds the standard button, or finds it when present, and gives it the text.
    QPushButton* addButton(const QString& text, QDialogButtonBox::StandardButton which);
    QPushButton* button(QDialogButtonBox::StandardButton which) const;
    void setDefaultButton(QDialogButtonBox::StandardButton which);
    // The result of Escape or of closing the window; without one: Cancel when offered, else the
    // only button, else NoButton.
    void setEscapeButton(QDialogButtonBox::StandardButton which);

    static int question(QWidget* parent, const QString& title, const QString& text,
        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton,
        QDialogButtonBox::StandardButton escapeButton = QDialogButtonBox::NoButton, bool staysOnTop = false);
    static int information(QWidget* parent, const QString& title, const QString& text,
        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton,
        QDialogButtonBox::StandardButton escapeButton = QDialogButtonBox::NoButton, bool staysOnTop = false);
    static int warning(QWidget* parent, const QString& title, const QString& text,
        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton,
        QDialogButtonBox::StandardButton escapeButton = QDialogButtonBox::NoButton, bool staysOnTop = false);

public slots:
    void reject() override;

protected:
    RyModalRequest modalRequest() const override;

private:
    static int run(Icon icon, QWidget* parent, const QString& title, const QString& text,
        QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
        QDialogButtonBox::StandardButton escapeButton, bool staysOnTop);
    QDialogButtonBox::StandardButton escapeResult() const;

    int m_icon = NoIcon;
    QDialogButtonBox::StandardButton m_defaultButton = QDialogButtonBox::NoButton;
    QDialogButtonBox::StandardButton m_escapeButton = QDialogButtonBox::NoButton;
    QLabel* m_iconLabel;
    QLabel* m_textLabel;
    QDialogButtonBox* m_buttonBox;
};
