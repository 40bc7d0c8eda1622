#pragma once

#include <QColor>
#include <QDialog>

#include <memory>

class QImage;
class Ui_ShadowSetDlg;
struct ShadowParam;

// The popup in which the user sets the drop shadow of the watermark being edited: on or off, the
// offset, the blur and the colour. It edits the bound shadow in place and reports every real
// change with sigImgChanged(), so the preview can be rendered again.
class ShadowSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit ShadowSetDlg(QWidget* parent);
    ~ShadowSetDlg() override;

    // Binds the popup to shadow (not owned; it must outlive the binding) and shows its values. The
    // offsets may reach the image's size: an offset beyond it is shown clamped and stays stored as
    // it is until an offset is changed here.
    void setShadowParam(ShadowParam* shadow, QImage* image);

signals:
    void sigImgChanged();

public slots:
    void onOffsetChagned();
    void onVagueChagned();
    void onSelColor(QColor clr);
    void onApplyShadow(int nState);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_ShadowSetDlg> m_ui;
    ShadowParam* m_shadow = nullptr;
};
