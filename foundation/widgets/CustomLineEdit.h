#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

// A field that captures one hotkey: a key press shows the key with the Shift, Ctrl and Alt held, as
// the desktop writes it; Backspace shows "No Hotkey"; the first key release ends the capture by
// giving the focus away. While focused the field draws a rounded frame, and while empty a tip.
class CustomLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor tipColor READ tipColor WRITE setTipColor)
    Q_PROPERTY(QColor selectColor READ selectColor WRITE setSelectColor)
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth)
    Q_PROPERTY(float xRadius READ xRadius WRITE setXRadius)
    Q_PROPERTY(float yRadius READ yRadius WRITE setYRadius)

public:
    explicit CustomLineEdit(QWidget* parent = nullptr);

    void setTipText(const QString& text);
    void setTipTextItalic(bool italic) { m_tipItalic = italic; }
    void setShowTipTextWhenFocused(bool show) { m_showTipWhenFocused = show; }

    QColor tipColor() const { return m_tipColor; }
    void setTipColor(const QColor& color) { m_tipColor = color; }
    QColor selectColor() const { return m_selectColor; }
    void setSelectColor(const QColor& color) { m_selectColor = color; }
    int penWidth() const { return m_penWidth; }
    void setPenWidth(const int& width) { m_penWidth = width; }
    float xRadius() const { return m_xRadius; }
    void setXRadius(const float& radius) { m_xRadius = radius; }
    float yRadius() const { return m_yRadius; }
    void setYRadius(const float& radius) { m_yRadius = radius; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_tipText;
    bool m_tipItalic = false;
    bool m_showTipWhenFocused = true;
    QColor m_tipColor = Qt::lightGray;
    QColor m_selectColor;
    int m_penWidth = 1;
    float m_xRadius = 0.5F;
    float m_yRadius = 5.0F;
};
