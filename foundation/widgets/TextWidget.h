#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The word-wrapped hint a CustomTextEdit lays over itself while it is empty.
class TextWidget : public QWidget {
public:
    explicit TextWidget(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTipTextClr(const QColor& color) { m_tipColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_tipColor;
};
