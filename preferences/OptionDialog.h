#pragma once

#include "RyDialogBase.h"

#include <QColor>

#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class RyComboboxViewItemDelegate;
class Ui_OptionDialog;

// The modal preferences window: one scrolling page of five sections with a navigation column that
// scrolls to a section and follows the scrolling. The controls are loaded from the stored settings
// by init() and written back only by OK or by Yes in the leave prompt; the hotkey rows store their
// shortcuts themselves as they are typed.
class OptionDialog : public RyDialogBase {
    Q_OBJECT
    Q_PROPERTY(QColor linkFontColor READ linkFontColor WRITE setlinkFontColor)
    Q_PROPERTY(QColor ColorHover MEMBER m_colorHover)
    Q_PROPERTY(QColor ColorNormal MEMBER m_colorNormal)
    Q_PROPERTY(QColor ColorBacHover MEMBER m_colorBacHover)
    Q_PROPERTY(QColor ColorBacNormal MEMBER m_colorBacNormal)
public:
    explicit OptionDialog(QWidget* parent);
    ~OptionDialog() override;

    // The page (SETTINGPAGE) to bring into view when the window shows.
    void showSettingPage(int page);
    // Loads every control from the stored settings; once, before the window shows.
    void init();

    // The leave prompt's answer (a standard button), or No when nothing compared has changed.
    int querySavingModification();
    // The click effect shown: 1 click status, 2 blink, 0 none.
    int getMouseChecked() const;
    void setMouseChecked(int mode);
    // Checks the swatches of the two colours being edited.
    void initSelectColorBtn();
    // Remembers the list selections the leave prompt compares with.
    void getOriginalStatus();
    void initCmbDelegate();
    void releaseCmbDelegate();
    // Points the log at the program's log file, most detailed level.
    static void initLogFile();

    QColor linkFontColor() const { return m_linkFontColor; }
    void setlinkFontColor(const QColor& color) { m_linkFontColor = color; }

public slots:
    void accept() override;

    void onOutputFolderBrowseClicked();
    void onRestor();
    void onCheckIsSupport(int nIndxe);
    void onMouseClickHandle();
    void onCheckFrameRate(int nIndex);
    void onCheckVideoCodes(int nIndex);
    void onSelectColor(QAbstractButton* btn);
    void onRetinaHelp();
    void onCheckAudioFormat(int index);
    void showSystemCursorDlg();
    void onOpenSnapshotPath();
    void onOpenVideoPath();
    void onOpenTempPath();
    void onSnapBrowseClicked();
    void onTempBrowseClicked();
    void onAutoUpdateChanged(int nState);
    void onSetSpeakDelay(int n);
    void onSetslSpeakDelay(double d);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The steps of building the window.
    void createButtonGroups();
    void connectControls();
    void setUpFloatBarOptions();
    void setUpFolderRows();
    void hideUnavailableControls();

    // Brings the clicked navigation button's section into view.
    void showWidget();
    void showSection(QAbstractButton* button);
    // The navigation button of the page asked for; null for none.
    QAbstractButton* pageButton() const;
    // Checks the navigation button of the section at the top of the view.
    void checkWhichGroup();
    void onSave();

    void fillVideoFormats();
    void fillAudioFormats();
    void fillImageFormats();
    void fillQualities(QComboBox* list);
    void fillFrameRates(bool gif);
    // The list texts, again in the current language; data and selection stay.
    void retranslateLists();
    void browseFolder(QLineEdit* edit, const QString& title, bool temporaryFolder);

    std::unique_ptr<Ui_OptionDialog> m_ui;
    QColor m_linkFontColor;
    QColor m_colorHover;
    QColor m_colorNormal;
    QColor m_colorBacHover;
    QColor m_colorBacNormal;

    QButtonGroup* m_navigationGroup = nullptr;
    QButtonGroup* m_clickColorGroup = nullptr;
    QButtonGroup* m_areaColorGroup = nullptr;

    int m_page = -1;
    // Whether the page asked for is brought into view again when the page's size changes.
    bool m_keepPageInView = false;
    bool m_loading = true;
    QColor m_normalColor;
    QColor m_clickColor;

    // What the leave prompt compares the lists with.
    int m_originalAudioFormatIndex = -1;
    int m_originalVideoQualityIndex = -1;
    int m_originalVideoFormatIndex = -1;
    int m_originalFrameRateIndex = -1;
    int m_originalImageFormatIndex = -1;

    // The entries to go back to after a refused choice.
    int m_lastVideoCodec = 0;
    int m_lastAudioFormat = 0;

    std::array<RyComboboxViewItemDelegate*, 7> m_delegates {};
};
