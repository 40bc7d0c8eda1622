#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

// A line edit with a hint text shown while it is empty, by default also while it has focus.
class CustomFeedbackLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor tipTextClr READ tipTextClr WRITE setTipTextClr)

public:
    explicit CustomFeedbackLineEdit(QWidget* parent = nullptr);

    void setTipText(const QString& text) { m_tipText = text; }
    QColor tipTextClr() const { return m_tipTextClr; }
    void setTipTextClr(const QColor& color) { m_tipTextClr = color; }
    void setTipTextItalic(bool italic) { m_tipItalic = italic; }
    void setShowTipTextWhenFocused(bool show) { m_showTipWhenFocused = show; }

    // The hint's font family: the product parameter "fontFamily", else the application's font.
    static QString tipFontFamily();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_tipText;
    QColor m_tipTextClr;
    bool m_tipItalic = false;
    bool m_showTipWhenFocused = true;
};
