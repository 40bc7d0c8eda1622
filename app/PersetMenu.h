#pragma once

#include "foundation/Singleton.h"

#include <QList>
#include <QPointer>
#include <QWidgetAction>

class FfMenu;
class QAbstractButton;
class QFrame;
class QLabel;
class QRadioButton;

// The recording presets as one menu action: a "Default" header over "Video Recorder", "Audio
// Recorder", "Window Recorder" and "Webcam Recorder". A preset's 1-based position is its recording
// mode. Every menu that shows the action shows the same list frame; the last one to ask holds it.
class PersetMenu : public QWidgetAction, private Singleton<PersetMenu> {
    Q_OBJECT

public:
    using Singleton::instance;
    using Singleton::release;

    FfMenu* getPersetMenu() const { return m_listFrame; }
    // Both compare the button's current text, so a name must be translated like the buttons.
    QAbstractButton* getButtonByName(const QString& name) const;
    int getChooseWhat(const QString& name) const;
    void changeLanguage();
    // Appends a checkable preset named `name`, elided to the list's width.
    void addPreserMenuAction(const QString& name);
    void clearCheckButton();

protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

private:
    PersetMenu();
    ~PersetMenu() override;

    // A preset button without text, appended to the list frame and to the buttons.
    QRadioButton* addPresetButton(bool checkable);

    friend class Singleton<PersetMenu>;

    // Owned here, not by the menus that show it: see deleteWidget.
    QPointer<FfMenu> m_listFrame;
    QFrame* m_headerFrame = nullptr;
    QLabel* m_headerLabel = nullptr;
    QList<QAbstractButton*> m_buttons;
    QRadioButton* m_btnVideo = nullptr;
    QRadioButton* m_btnAudio = nullptr;
    QRadioButton* m_btnWindow = nullptr;
    QRadioButton* m_btnWebcam = nullptr;
};
