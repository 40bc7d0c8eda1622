/*
 * Passes the requests behind a watermark menu on to the shared WaterMarkDataManage and to two
 * dialogs, keeping no data in the code here. Dialogs are handed out as plain QDialog pointers, and
 * fillMenu and managedChoice cast them back to the type they need.
 */
#include "WatermarkMenuSwitch.h"

#include "DlgWatermarkManage.h"
#include "WaterMarkDataManage.h"
#include "WhaterMarkMenuDlg.h"

int WatermarkMenuSwitch::currentIndex() const
{
    return WaterMarkDataManage::instance()->m_nCurIndex;
}

void WatermarkMenuSwitch::setCurrentIndex(int index)
{
    // Only stores the index; rendering and saving are separate calls.
    WaterMarkDataManage::instance()->m_nCurIndex = index;
}

QString WatermarkMenuSwitch::name(int index) const
{
    return WaterMarkDataManage::instance()->getWatermarkName(index);
}

void WatermarkMenuSwitch::render(int index)
{
    WaterMarkDataManage::instance()->saveCurWaterMarkEditImg(index);
}

QDialog* WatermarkMenuSwitch::makeMenu(RecordHistoryTool* strip)
{
    auto* menu = new WhaterMarkMenuDlg(strip);
    QObject::connect(
        menu, &WhaterMarkMenuDlg::sigBtnAMWaterMarkClicked, strip, &RecordHistoryTool::onAMWaterMarkClicked);
    QObject::connect(
        menu, &WhaterMarkMenuDlg::sigPopViewListItemClicked, strip, &RecordHistoryTool::onPopViewListItemClicked);
    return menu;
}

void WatermarkMenuSwitch::fillMenu(QDialog* menu, int index)
{
    // A null pointer or another kind of dialog is ignored.
    if (auto* list = qobject_cast<WhaterMarkMenuDlg*>(menu))
        list->onLoadData(index);
}

void WatermarkMenuSwitch::placeMenu(QDialog* menu, QWidget* anchor)
{
    WaterMarkDataManage::setPosShowDlg(menu, anchor, anchor->rect());
}

QDialog* WatermarkMenuSwitch::makeManager(QWidget* parent)
{
    auto* manager = new DlgWatermarkManage(parent);
    manager->onInitUI();
    return manager;
}

std::optional<int> WatermarkMenuSwitch::managedChoice(QDialog* manager) const
{
    const auto* dialog = qobject_cast<const DlgWatermarkManage*>(manager);
    // Ask after the dialog has finished. A cancelled dialog still yields an index if the library
    // changed: the applied one, or else the current one. Nothing is returned only when it was
    // cancelled with the library unchanged.
    if (!dialog || (dialog->result() != QDialog::Accepted && !dialog->isLibraryChanged()))
        return std::nullopt;
    return dialog->isApplied() ? dialog->appliedIndex() : currentIndex();
}

void WatermarkMenuSwitch::saveLibrary()
{
    WaterMarkDataManage::instance()->saveWaterMarkDataFile();
}
