#pragma once

#include <QColor>
#include <QFrame>
#include <QRect>

#include <memory>

class PickClrDlg;
class Ui_PicClrFrm;

// The colour button of the watermark dialogs: shows the current colour and opens the palette
// popup under itself. A colour picked there becomes current and is passed on.
class PicClrFrm : public QFrame {
    Q_OBJECT
public:
    explicit PicClrFrm(QWidget* parent);
    ~PicClrFrm() override;

    void setClr(const QColor& clr);
    // false (the default): the popup opens right-aligned under the button. true: left-aligned
    // under it, moved left and up as needed to stay on the screen.
    void setAlign(bool align);
    // Places popup against rect, given in anchor's coordinates; nothing happens without an anchor
    // or with an empty rect.
    void setPosMVFontEditDlg(QWidget* popup, QWidget* anchor, QRect rect) const;

signals:
    void sigSelColor(QColor clr);

private:
    void showPopup();

    std::unique_ptr<Ui_PicClrFrm> m_ui;
    QColor m_curClr { Qt::white };
    PickClrDlg* m_popup;
    bool m_align = false;
};
