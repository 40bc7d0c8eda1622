#pragma once

#include "RyDialogBase.h"
#include "WaterMarkData.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>

#include <memory>

class DlgScreenEditWaterMark;
class DlgSnapshot;
class QTimer;
class QToolButton;
class ShadowSetDlg;
class Ui_DlgWatermarkManage;
class WMCustomListWidget;
class WatermarkEditorFrame;

// Where the user creates, edits, renames, deletes and chooses watermarks: a page of picture
// watermarks, a page of text watermarks and "No Watermark". Edits go to a working copy of the
// library keyed by data index; "Save" puts the working copy into the manager's library, "Apply"
// also chooses the visible page's watermark and closes, and closing asks about unsaved changes.
// The tool strip reads the result flags after finished(int) and writes the library file.
class DlgWatermarkManage : public RyDialogBase {
    Q_OBJECT
    // The rows of the two font combo boxes' popups: text and background, hovered and not.
    Q_PROPERTY(QColor ColorHover MEMBER m_colorHover)
    Q_PROPERTY(QColor ColorNormal MEMBER m_colorNormal)
    Q_PROPERTY(QColor ColorBacHover MEMBER m_colorBacHover)
    Q_PROPERTY(QColor ColorBacNormal MEMBER m_colorBacNormal)

public:
    // The nine preset places of the position grid, row by row from the top left.
    enum PosMode {
        PosLeftTop,
        PosMiddleTop,
        PosRightTop,
        PosLeftMiddle,
        PosCenter,
        PosRightMiddle,
        PosLeftBottom,
        PosMiddleBottom,
        PosRightBottom
    };

    explicit DlgWatermarkManage(QWidget* parent);
    ~DlgWatermarkManage() override;

    // Wiring and first filling; runs once before the dialog is shown.
    void onInitUI();

    // The result the tool strip reads after finished(int).
    // False when the dialog was closed rather than applied.
    bool isApplied() const { return m_applied; }
    // "Save" replaced the library while the dialog was open.
    bool isLibraryChanged() const { return m_libraryChanged; }
    // The applied watermark's place in the new library; -1 for none.
    int appliedIndex() const { return m_appliedIndex; }

    void onChangeTabPageByBtn(QToolButton* button);
    void onUILoadWaterMarkData(int index);
    void onUILoadWaterMarkData(const WaterMarkData& data);
    void onInitWaterMarkListUI();
    void readFontNameList();
    void readFontSizeList();
    // Imports a chosen picture into the picture edit; false when nothing changed.
    bool onSaveLineEditFile(const QString& filter, const QString& key, const QString& defaultFolder);
    bool isChangedCurEdit();
    bool isChangedEditForAll() const;
    bool isCanSaveCurEdit();
    void onChangPosMode();
    static void onPosModeChanged(PosMode mode, QList<int>& margins);
    void onChangPosModeLableInfo(const QList<int>& margins, bool bPic);

public slots:
    // Shows the placement editor while one is open, the dialog itself otherwise.
    void show();

    void onSelColor(QColor clr);
    void onBtnFontTSClicked();
    void onBtnFontTUClicked();
    void onBtnFontBoldClicked();
    void onBtnFontItalicClicked();
    void onBtnPicBrowseClicked();
    void onBtnAddClicked();
    void onBtnDeleteClicked();
    void onBtnResetClicked();
    void onBtnSaveClicked();
    void onSaveAllData();
    void onBtnApplyClicked();
    void onBtnPreviewClicked();
    void onTimerBrowse();
    void onTimerAdd();
    void onTimerApply();
    void onPosSetClicked();
    void onFontNameIndexChanged(const QString& qsFontName);
    void onFontSizeIndexChanged(const QString& qsSize);
    void onSpTransparency(int nVal);
    void onWatermarkTextEdited();
    void onShowShadowSetDlg();
    void onShowShadowChanged();
    void onApplyImgEditParam(bool bShowDlg, bool bSaveImg);
    void onApplyImgEditParamDelay();
    void onApplyImgEditParamThread(bool bShowDlg, bool bSaveImg);
    void onChangeTabPage();
    void onPopViewListItemClicked(int index, const QString& qsName, int oldIndex);
    void onWaterMarkNameChenged(const QString& name);
    void onItemSizeLoaded(bool bPic, int w, int h);
    void onGetCusRectDlgBg(const QString& strPath, const QRect& rcSelect);
    void onShowCusRectDlg();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isPicturePage() const;
    bool isTextPage() const;
    WaterMarkData& currentEdit();
    WMCustomListWidget* currentList() const;
    WatermarkEditorFrame* currentPreview() const;
    QToolButton* currentDeleteButton() const;
    // Whether edit differs from the working copy's record under key (a key without a record is a
    // new watermark: changed, except a text watermark whose text box is empty).
    bool isEditChanged(const WaterMarkData& edit, int key) const;
    // Stores an edit in the working copy; key -1 (a list without rows) stores nothing.
    void storeEdit(int key, const WaterMarkData& edit);
    // A new watermark of the kind, named for its page.
    WaterMarkData defaultRecord(bool picture) const;
    // The working copy's record under key, else a new watermark of the kind.
    WaterMarkData recordFor(int key, bool picture) const;
    // The font family box's row for font: its family, else the family it resolves to.
    int fontFamilyIndex(const QFont& font) const;
    void updateBottomButtons();
    void requestRender(bool showWaitBox);
    // After a text edit change: the picture's own size, the text picture and the preview again.
    void textEditChanged();
    // Renders the text edit's picture again and hands it to the preview.
    void refreshTextPicture();
    void updateShadowButton(bool picture);
    bool isAnyTimerActive() const;
    // The working copy in key order becomes the manager's library. The watermark under chosenKey
    // becomes the chosen one, at its new place; with renderChosen its cache picture is rendered
    // again when its record changed or moved.
    void replaceLibrary(int chosenKey, bool renderChosen);
    // Removes the library pictures this dialog let go of that no library record names.
    void removeUnusedPictures();
    // Leaves a hidden dialog for the placement and shows it again, modal, when the placement ends.
    void showAgainAfterPlacement();

    std::unique_ptr<Ui_DlgWatermarkManage> m_ui;
    QMap<QToolButton*, PosMode> m_posButtons;
    QList<QToolButton*> m_picPosButtons;
    QList<QToolButton*> m_textPosButtons;
    ShadowSetDlg* m_shadowDlg = nullptr;
    QImage m_sourceThumb;
    QPointer<DlgSnapshot> m_captureDlg;
    WaterMarkData m_picEdit;
    WaterMarkData m_textEdit;
    QMap<int, WaterMarkData> m_workingCopy;
    int m_nextDataIndex = 0;
    bool m_picPageLoaded = false;
    bool m_textPageLoaded = false;
    QString m_capturePath;
    QRect m_captureRect;
    DlgScreenEditWaterMark* m_editorHost = nullptr;
    QString m_lastText;
    bool m_renderPending = false;
    bool m_showWaitBox = false;
    bool m_saveRendered = false;
    bool m_renderRunning = false;
    bool m_closeWaiting = false;
    bool m_applyWaiting = false;
    bool m_applied = true;
    bool m_libraryChanged = false;
    int m_appliedIndex = -1;
    QTimer* m_addTimer = nullptr;
    QTimer* m_applyTimer = nullptr;
    QTimer* m_browseTimer = nullptr;
    QColor m_colorHover;
    QColor m_colorNormal;
    QColor m_colorBacHover;
    QColor m_colorBacNormal;
    // The key of the watermark chosen for recording; -1 for none.
    int m_chosenKey = -1;
    // Library pictures of deleted watermarks and pictures replaced or imported here.
    QSet<QString> m_releasedPictures;
};
