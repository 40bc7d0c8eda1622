#pragma once

#include "engine/RecordEnums.h"

#include <QFrame>

#include <array>
#include <memory>
#include <utility>

class NsViewWidget;
class Ui_FrameMASShotcut;
class testMASShotcutPriv;

// The five hotkey rows, each a caption and a shortcut field bound to its stored hotkey. The frame
// holds the hotkeys registered with the desktop while it lives (another frame may hold them too),
// and a pressed one is announced through SignalsTransfer::hotKeyPressed. A field without a
// shortcut gets its default when the frame is built.
class FrameMASShotcut : public QFrame {
    Q_OBJECT
public:
    explicit FrameMASShotcut(QWidget* parent = nullptr);
    ~FrameMASShotcut() override;

    // The default shortcuts, Ctrl+Super with S, R, C, W and K; without force only where a field has none.
    void setDefaulKeyCode(bool force);
    // Ends recording in every field.
    void setCellDisenabled();
    // Before a recording the webcam has no hotkey to show.
    void setPreviousRecord();
    // The start/stop, pause, screenshot and floating-panel fields.
    void setShortcutEnable(bool enabled);
    void updateMASLanuage();
    // Light field text for the dark skins, dark text for the others.
    void updateFontColor();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The fields with their hotkeys, in the order they are bound and given their defaults.
    std::array<std::pair<NsViewWidget*, RP_HotKey>, 5> recorders() const;

    std::unique_ptr<Ui_FrameMASShotcut> m_ui;
    std::unique_ptr<testMASShotcutPriv> m_priv;
};
