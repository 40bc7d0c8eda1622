#pragma once

#include "MASShortcut.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class MASShortcutDefaultsObserver;
class QHelpEvent;

// The field in which the user sees and types one hotkey. It shows the shortcut with a small button
// at its right end that deletes it; a click on the field starts recording, and the next valid key
// combination becomes the new shortcut. While it records it holds the keyboard, so that a combination
// another program has grabbed still reaches it; only one field in the program records at a time.
class MASShortcutView : public QWidget {
    Q_OBJECT
    // Set by the skin: the field's border, its ground, and the ground of the part that records.
    Q_PROPERTY(QColor ColorBorder MEMBER m_colorBorder)
    Q_PROPERTY(QColor ColorBacNormal MEMBER m_colorBacNormal)
    Q_PROPERTY(QColor ColorBacRecording MEMBER m_colorBacRecording)
public:
    // The captions, in the order setMASLanuage takes them.
    enum Caption {
        UseOldShortcut = 0,
        TypeNewShortcut = 1,
        Cancel = 2,
        TypeShortcut = 3,
        NoShortcut = 4,
        ClickToTypeNewShortcut = 5,
        DeleteShortcut = 6,
        CaptionCount = 7,
    };

    explicit MASShortcutView(QWidget* parent = nullptr);
    ~MASShortcutView() override;

    const std::optional<MASShortcut>& shortcutValue() const { return m_shortcutValue; }
    void setShortcutValue(const std::optional<MASShortcut>& shortcut);

    bool isRecording() const { return m_recording; }
    // Starting ends the recording of any other field; a disabled field does not start.
    void setRecording(bool recording);
    void setCellDisenabled() { setRecording(false); }

    // Whether the pointer is over the right-hand button.
    bool isHinting() const { return m_hinting; }

    // The modifiers held so far while recording, shown before a key completes the combination.
    QString shortcutPlaceholder() const { return m_shortcutPlaceholder; }

    // Puts keyCode with Ctrl+Super in place; without force only a field that has no shortcut.
    void useKeyCodeSetDefaulShortcut(int keyCode, bool force);
    // Light text for dark skins, dark text otherwise.
    void setUseFontColor(bool light);
    // The seven captions, in the order of Caption, already translated.
    void setMASLanuage(const QStringList& captions);
    // The colour the field writes its texts in.
    QColor textColor() const;
    // What the field shows now, apart from the right-hand button: the shortcut, what the user holds
    // while recording, or a caption.
    QString shortcutTitle() const;

    // Binds the field to a stored hotkey: it shows the stored shortcut, and what the user types is
    // stored at once. An empty key unbinds; the field then shows what it had before binding.
    void setAssociatedUserDefaultsKey(const QString& key);
    QString associatedUserDefaultsKey() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void shortcutValueChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect shortcutRect() const;
    QRect hintButtonRect() const;
    QString caption(Caption index) const;
    void drawTitle(QPainter& painter, const QRect& area, const QString& title, Qt::Alignment alignment) const;
    void setHinting(bool hinting);
    void setShortcutPlaceholder(const QString& placeholder);
    void showToolTip(QHelpEvent* event);
    void recordKey(QKeyEvent* event);
    void presentTakenError(const MASShortcutError& error);

    std::optional<MASShortcut> m_shortcutValue;
    QString m_shortcutPlaceholder;
    bool m_recording = false;
    bool m_hinting = false;
    // Set while the "already used" box is up: the window's deactivation then ends no recording.
    bool m_presentingError = false;
    bool m_whiteWolor = false;
    QStringList m_strArray;
    std::unique_ptr<MASShortcutDefaultsObserver> m_defaultsObserver;

    QColor m_colorBorder { 0xc9, 0xd3, 0xe3 };
    QColor m_colorBacNormal { Qt::white };
    QColor m_colorBacRecording { 0xea, 0xf2, 0xfd };
};
