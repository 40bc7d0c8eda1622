#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>

#include <memory>

class QButtonGroup;
class Ui_PickClrDlg;

// The colour button's popup: a grid of fixed swatches from the palette file "clrsTab.json" and a
// "more" button that opens the full colour dialog. A click on a swatch is the choice and the popup
// stays open; a click outside closes it. The user can drag it by its background.
class PickClrDlg : public QDialog {
    Q_OBJECT
    // The background, stretched to the popup's size with its 50-pixel corners kept; set by the skin.
    Q_PROPERTY(QImage clrBg READ clrBg WRITE setClrBg)
public:
    explicit PickClrDlg(QWidget* parent);
    ~PickClrDlg() override;

    // The current colour, without a signal. The first swatch of that colour is marked; a colour
    // that no swatch has leaves the marks as they are.
    void setClr(const QColor& clr);
    // The "more" button: the full colour dialog, starting from the current colour.
    void showCustomColor();

    QImage clrBg() const { return m_clrBg; }
    void setClrBg(const QImage& image);

    // Where the palette file is read from; the palette already read is forgotten, so the next
    // popup reads that file. For tests: the program reads the one among its resources.
    static void setPaletteFile(const QString& path);

signals:
    void sigSelColor(QColor clr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void setColor();

private:
    static void readJosnFile();
    void layoutUI_Btns();
    void updateBackground();

    std::unique_ptr<Ui_PickClrDlg> m_ui;
    QColor m_curClr;
    QButtonGroup* m_swatches = nullptr;
    QImage m_clrBg;
    QPixmap m_background;
    bool m_pressed = false;
    QPoint m_pressGlobalPos;
    QPoint m_pressWindowPos;
};
