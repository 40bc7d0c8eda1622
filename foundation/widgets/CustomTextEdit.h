#pragma once

#include <QColor>
#include <QString>
#include <QTextEdit>

class TextWidget;

// A text edit that shows a word-wrapped hint while it is empty. The hint is an overlay that takes
// no input.
class CustomTextEdit : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QColor tipTextClr READ tipTextClr WRITE setTipTextClr)

public:
    explicit CustomTextEdit(QWidget* parent = nullptr);

    void setTipText(const QString& text);
    QColor tipTextClr() const { return m_tipTextClr; }
    void setTipTextClr(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeTip();

    QString m_tipText;
    QColor m_tipTextClr;
    TextWidget* m_tip = nullptr;
};
