#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class RyComboboxViewItemDelegate;

namespace Ui {
class FfTimeSetting;
}

// The record-length panel that drops down under the tool strip's length buttons: timer on or off,
// the length, what the computer does afterwards and whether the timer stays on. It reloads the
// stored values each time it shows and stores them each time it hides; there is no OK button.
// A hide without a show before it (the menu letting the panel go at exit) stores nothing: the
// controls then hold an old copy, and a one-time length spent since must stay spent.
class FfTimeSetting : public QWidget {
    Q_OBJECT
    // Colours of the action drop-down's rows, set by the skin.
    Q_PROPERTY(QColor ColorHover MEMBER m_colorHover)
    Q_PROPERTY(QColor ColorNormal MEMBER m_colorNormal)
    Q_PROPERTY(QColor ColorBacHover MEMBER m_colorBacHover)
    Q_PROPERTY(QColor ColorBacNormal MEMBER m_colorBacNormal)
public:
    explicit FfTimeSetting(QWidget* parent);
    ~FfTimeSetting() override;

    // Hands the skin's colours to the action drop-down again; called before the menu opens.
    void updateComboBox();

public slots:
    void enableTimeDuration(bool on);

signals:
    // false after every hide, once the values are stored.
    void statusChanged(bool b);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::FfTimeSetting> m_ui;
    RyComboboxViewItemDelegate* m_delegate;
    QColor m_colorHover;
    QColor m_colorNormal;
    QColor m_colorBacHover;
    QColor m_colorBacNormal;
    // The controls hold the values loaded by the last show and not yet stored.
    bool m_loaded = false;
};
