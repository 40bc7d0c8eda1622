#pragma once

#include <QStringList>
#include <QWidget>

class MASShortcutView;

// The text colour a shortcut field takes from the skin.
enum _MASFontColo {
    MASFontColo_Dark = 0,
    MASFontColo_Light = 1,
};

// Holds one shortcut field in a form and passes the frame's settings on to it.
class NsViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit NsViewWidget(QWidget* parent = nullptr);

    MASShortcutView* shortcutView() const { return m_shortcutView; }

    void setMASFontColor(_MASFontColo color);
    // The first seven entries are the field's captions.
    void setMASMASLanuage(const QStringList& captions);
    void setDefaulKeyCode(int keyCode, bool force);
    void setCellDisenabled();

private:
    MASShortcutView* m_shortcutView;
};
