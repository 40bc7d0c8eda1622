#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class QPropertyAnimation;
class Ui_FfSwitchButton;

// An ON/OFF switch drawn from two skin pictures, with a knob that slides between the two ends.
// The pictures and text colours come from the skin's style sheet. The state flips at the start of
// the knob's 100 ms movement; a click during a movement changes nothing but still reports the state.
class FfSwitchButton : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString onType MEMBER m_onType)
    Q_PROPERTY(QString offType MEMBER m_offType)
    Q_PROPERTY(QColor panColor MEMBER m_panColor)
    Q_PROPERTY(QColor panColorOff MEMBER m_panColorOff)
    Q_PROPERTY(QColor disablePanColor READ disablePanColor WRITE setDisablePanColor)

public:
    explicit FfSwitchButton(QWidget* parent = nullptr);
    ~FfSwitchButton() override;

    // Moves the knob to `on` (from the other end, also when already there) and emits clicked(on).
    void setBtnChecked(bool on);
    // Moves the knob to OFF from the ON end; emits nothing.
    void setBtnOnlyOff();
    bool isChecked() const { return m_checked; }

    // (Re)load the ON / OFF picture from its property, fitted to the switch's size. On a screen
    // with a device pixel ratio above 1 the "<name>@2x.png" beside it is used when it exists.
    void onType();
    void offType();

    // Adds the pictures to the switch's icon, list position i giving mode i (normal, disabled,
    // active, selected).
    void setIcon(const QStringList& paths, QIcon::State state);

    void setDisablePanColor(const QColor& color) { m_disablePanColor = color; }
    QColor disablePanColor() const { return m_disablePanColor; }

    // Reloads both pictures and puts the knob at the end of the current state.
    void onSkinChange();

    // The file read for a configured picture on a screen with this device pixel ratio.
    static QString pictureFile(const QString& configured, qreal devicePixelRatio);

signals:
    void clicked(bool checked);

public slots:
    void onMouseClikced();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void toggle();
    QPixmap fittedPicture(const QString& configured, QIcon::State state) const;
    // The knob's top-left corner at either end.
    QPoint leftEnd() const;
    QPoint rightEnd() const;
    void placeKnob();

    std::unique_ptr<Ui_FfSwitchButton> m_ui;
    bool m_checked = false;
    QPropertyAnimation* m_knobAnimation = nullptr;
    QString m_onType;
    QString m_offType;
    QPixmap m_onPixmap;
    QPixmap m_offPixmap;
    QIcon m_icon;
    QColor m_panColor;
    QColor m_panColorOff;
    QColor m_disablePanColor;
};
