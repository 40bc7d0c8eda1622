/*
 * Keeps a list widget in step with the store of saved recordings. Each entry is an item that
 * carries path and kind as data, with a row widget laid over it that shows the name and sends
 * requests. Row buttons, menu actions and double clicks end in the same slots, which act on the
 * current item; all but the share slot first run preCheckFile(), which drops an entry whose file
 * has gone. Renames and removals change the store along with the item. Kind filter and search text
 * are kept apart, and applyFilter() combines them by hiding rows.
 */
#include "HistoryFileListWidget.h"

#include "DlgDeleteFile.h"
#include "DlgRecordShare.h"
#include "HistoryFileListItemWidget.h"
#include "Log.h"
#include "RyInputDialog.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "foundation/FileSystemUtils.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/widgets/CustomMenu.h"

#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kLogTag = "HistoryFileListWidget";
constexpr int kPathRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kMaxNameLength = 64;
// Air above and below a row's contents.
constexpr int kRowSpacing = 8;

} // namespace

HistoryFileListWidget::HistoryFileListWidget(QWidget* parent)
    : QListWidget(parent)
    , m_menu(new CustomMenu(this))
    , m_actPlay(m_menu->addAction(QString()))
    , m_actRename(m_menu->addAction(QString()))
    , m_actOpen(m_menu->addAction(QString()))
    , m_actShare(m_menu->addAction(QString()))
    , m_actDelete(m_menu->addAction(QString()))
{
    retranslateMenu();
    connect(m_actPlay, &QAction::triggered, this, &HistoryFileListWidget::onRequestPreview);
    connect(m_actRename, &QAction::triggered, this, &HistoryFileListWidget::onRequestRename);
    connect(m_actOpen, &QAction::triggered, this, &HistoryFileListWidget::onRequestOpen);
    connect(m_actShare, &QAction::triggered, this, &HistoryFileListWidget::onRequestShare);
    connect(m_actDelete, &QAction::triggered, this, &HistoryFileListWidget::onRequestRemove);
    // The actions are set each time the menu opens, because a file can vanish while its row stays
    // in the list. Delete needs only a row, so an entry whose file has gone can still be cleared;
    // the other four need the file too.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        const QListWidgetItem* item = itemAt(m_menuPos);
        const bool usable = item && FileSystemUtils::exists(pathOf(item));
        m_actDelete->setEnabled(item != nullptr);
        for (QAction* action : { m_actPlay, m_actRename, m_actOpen, m_actShare })
            action->setEnabled(usable);
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_menuPos = pos;
        onShowMenu();
    });

    connect(this, &QListWidget::itemSelectionChanged, this, &HistoryFileListWidget::onSelectionChanged);
    connect(this, &QListWidget::itemDoubleClicked, this, &HistoryFileListWidget::onRequestPreview);
    connect(SignalsTransfer::instance(), &SignalsTransfer::onAddHistoryFile, this,
        [this](const HistoryFileUtils::HistoryFile& file) { addHistoryFile(file); });

    // The skin's icons are needed by the first rows.
    ensurePolished();
    refresh();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);
    setMouseTracking(true);
}

HistoryFileListWidget::~HistoryFileListWidget() = default;

void HistoryFileListWidget::addHistoryFile(const HistoryFileUtils::HistoryFile& file)
{
    auto* item = new QListWidgetItem;
    item->setData(Qt::DecorationRole, getIcon(HistoryFileType(file.type)));
    item->setData(kPathRole, file.filePath);
    item->setData(kTypeRole, file.type);
    // Goes in before setItemWidget(), which can only place a widget on an item the list already
    // holds.
    insertItem(0, item);

    // The row gets its item so that widgetPressed can name it. The request slots take
    // currentItem() and not the sender, so it is this press that points them at the right row.
    auto* row = new HistoryFileListItemWidget(this, item);
    row->initWithHistoryFile(file);
    row->setWidth(rowWidth());
    connect(row, &HistoryFileListItemWidget::requestPreview, this, &HistoryFileListWidget::onRequestPreview);
    connect(row, &HistoryFileListItemWidget::requestRename, this, &HistoryFileListWidget::onRequestRename);
    connect(row, &HistoryFileListItemWidget::requestOpen, this, &HistoryFileListWidget::onRequestOpen);
    connect(row, &HistoryFileListItemWidget::requestShare, this, &HistoryFileListWidget::onRequestShare);
    connect(row, &HistoryFileListItemWidget::requestRemove, this, &HistoryFileListWidget::onRequestRemove);
    connect(row, &HistoryFileListItemWidget::widgetPressed, this,
        [this](QListWidgetItem* pressed) { setCurrentItem(pressed); });
    connect(this, &HistoryFileListWidget::wid, row, &HistoryFileListItemWidget::setWidth);
    // Taken after the row has its contents, so the hint fits them: a row hint of 40 gives an item
    // height of 48. The width of 0 asks for nothing, as rowWidth() sets the row's width.
    item->setSizeHint(QSize(0, row->sizeHint().height() + kRowSpacing));
    setItemWidget(item, row);
}

// Shown in the store's order, newest first, as new entries are shown.
void HistoryFileListWidget::refresh()
{
    clear();
    m_lastSelection.clear();
    const QList<HistoryFileUtils::HistoryFile> files = HistoryFileUtils::savefileHistroy();
    // addHistoryFile() inserts at the top, so the walk runs backwards: a store of A, B, C is added
    // as C, B, A and reads A, B, C on screen.
    for (auto file = files.crbegin(); file != files.crend(); ++file)
        addHistoryFile(*file);
}

void HistoryFileListWidget::filterByType(HistoryFileType type)
{
    m_filterType = type;
    applyFilter();
}

void HistoryFileListWidget::search(const QString& text)
{
    m_searchText = text;
    applyFilter();
}

// Only hides or shows rows; nothing is removed. A row must pass both tests, so search() and
// filterByType() can each change one and leave the other in force. The match is case-sensitive and
// runs on the whole name: "rec" finds "my rec.mp4" but not "Rec.mp4". An item without a row widget
// fails any non-empty search.
void HistoryFileListWidget::applyFilter()
{
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* entry = item(i);
        const HistoryFileListItemWidget* row = rowOf(entry);
        const bool found = m_searchText.isEmpty() || (row && row->text().contains(m_searchText));
        const bool ofKind = m_filterType == HistoryFileType_All || entry->data(kTypeRole).toInt() == m_filterType;
        entry->setHidden(!(found && ofKind));
    }
}

// Only the rows the user sees: "Remove all" under a filter never takes the files the filter hides.
void HistoryFileListWidget::removeAll()
{
    // Collected first, as dropping entries while walking by index would shift the rows behind
    // them.
    QList<QListWidgetItem*> shown;
    for (int i = 0; i < count(); ++i) {
        if (!item(i)->isHidden())
            shown.append(item(i));
    }
    if (!shown.isEmpty())
        removeEntries(shown);
}

void HistoryFileListWidget::refreshItemStatus()
{
    if (count() == 0)
        return;
    for (int i = 0; i < count(); ++i) {
        if (HistoryFileListItemWidget* row = rowOf(item(i))) {
            row->setWidth(rowWidth());
            row->checkFileExists();
        }
    }
    // Cleared first so that selecting row 0 counts as a change even when it was selected already;
    // otherwise onSelectionChanged() would not run and set the row's buttons again.
    clearSelection();
    setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

QIcon HistoryFileListWidget::getIcon(HistoryFileType type) const
{
    const QString& files = type == HistoryFileType_Audio ? m_audioIcon
        : type == HistoryFileType_Image                  ? m_imageIcon
                                                         : m_videoIcon;
    // One name, "a.png", sets just the normal state; "a.png;b.png" adds b.png for selected rows.
    // Names after the second are ignored, and with none the icon stays null.
    const QStringList parts = files.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QIcon icon;
    if (!parts.isEmpty())
        icon.addFile(parts.first(), QSize(), QIcon::Normal);
    if (parts.size() > 1)
        icon.addFile(parts.at(1), QSize(), QIcon::Selected);
    return icon;
}

void HistoryFileListWidget::onRequestPreview()
{
    if (!preCheckFile() || selectedItems().isEmpty())
        return;
    QListWidgetItem* entry = currentItem();
    selectOnly(entry);
    OSServiceUtils::executeFile(pathOf(entry), this);
}

void HistoryFileListWidget::onRequestRename()
{
    if (!preCheckFile())
        return;
    QListWidgetItem* entry = currentItem();
    selectOnly(entry);
    const QString path = pathOf(entry);
    const QFileInfo file(path);

    RyInputDialog input(this);
    input.setLabelText(tr("Please enter new file name:"));
    // The name is split at the last dot, so "talk.part.mp4" offers "talk.part", and typing "intro"
    // gives "intro.mp4".
    input.setTextValue(file.completeBaseName());
    input.setMaxLength(kMaxNameLength);
    input.setWindowModality(Qt::WindowModal);
    if (input.exec() != QDialog::Accepted)
        return;

    // A file without a suffix keeps having none, rather than gaining a trailing dot.
    const QString name = input.textValue().trimmed();
    const QString newName = file.suffix().isEmpty() ? name : name + QLatin1Char('.') + file.suffix();
    const QString newPath = file.path() + QLatin1Char('/') + newName;
    // An unchanged name ends here, before the existence test in renameRefusal() would find the
    // file itself and refuse.
    if (newPath == path)
        return;
    const QString refusal = renameRefusal(name, newPath);
    if (!refusal.isEmpty()) {
        RyMessageBox::warning(this, RyProductInfo::productName(), refusal);
        return;
    }
    if (!QFile::rename(path, newPath)) {
        Log(kLogTag, 2, "cannot rename %s to %s", qUtf8Printable(path), qUtf8Printable(newPath));
        RyMessageBox::warning(this, RyProductInfo::productName(), tr("The file could not be renamed."));
        return;
    }
    Log(kLogTag, 1, "renamed %s to %s", qUtf8Printable(path), qUtf8Printable(newPath));
    // The item, the row and the store take the new path only once the rename on disk has worked,
    // so a failure leaves all three on the old one.
    entry->setData(kPathRole, newPath);
    if (HistoryFileListItemWidget* row = rowOf(entry))
        row->updateFileName(newPath);
    HistoryFileUtils::updateSavefileHistory(path, newPath);
}

QString HistoryFileListWidget::renameRefusal(const QString& name, const QString& newPath) const
{
    // Tested on the typed name, since newPath would still hold the suffix: an empty name with
    // "mp4" would give a file called ".mp4".
    if (name.isEmpty())
        return tr("Please enter a file name.");
    // A separator would move the file into another folder.
    if (name.contains(QLatin1Char('/')))
        return tr("A file name cannot contain \"/\".");
    if (QFileInfo::exists(newPath))
        return tr("A file named \"%1\" already exists in this folder.").arg(QFileInfo(newPath).fileName());
    return QString();
}

void HistoryFileListWidget::onRequestOpen()
{
    if (!preCheckFile())
        return;
    QListWidgetItem* entry = currentItem();
    selectOnly(entry);
    OSServiceUtils::openFileFolder(pathOf(entry), true, false, this);
}

void HistoryFileListWidget::onRequestShare()
{
    const QListWidgetItem* entry = currentItem();
    DlgRecordShare dialog(this, entry ? pathOf(entry) : QString());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
}

void HistoryFileListWidget::onRequestRemove()
{
    if (preCheckFile())
        removeEntries(selectedItems());
}

void HistoryFileListWidget::onShowMenu()
{
    if (count() == 0 || !itemAt(m_menuPos))
        return;
    m_menu->popup(QCursor::pos());
}

void HistoryFileListWidget::onSelectionChanged()
{
    // Released before the new selection is frozen, so a row that is in both lists ends up with its
    // buttons on.
    for (QListWidgetItem* entry : qAsConst(m_lastSelection)) {
        if (HistoryFileListItemWidget* row = rowOf(entry)) {
            row->setFrozen(false);
            row->showDetailButton(false);
        }
    }
    m_lastSelection = selectedItems();
    for (QListWidgetItem* entry : qAsConst(m_lastSelection)) {
        if (HistoryFileListItemWidget* row = rowOf(entry)) {
            row->setFrozen(true);
            row->showDetailButton(true);
        }
    }
}

void HistoryFileListWidget::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    emit wid(rowWidth());
}

void HistoryFileListWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateMenu();
    QListWidget::changeEvent(event);
}

HistoryFileListItemWidget* HistoryFileListWidget::rowOf(QListWidgetItem* entry) const
{
    return qobject_cast<HistoryFileListItemWidget*>(itemWidget(entry));
}

QString HistoryFileListWidget::pathOf(const QListWidgetItem* entry)
{
    return entry->data(kPathRole).toString();
}

// May delete the current item. When it returns false, callers must leave and not use an entry
// pointer taken earlier.
bool HistoryFileListWidget::preCheckFile()
{
    QListWidgetItem* entry = currentItem();
    if (!entry)
        return false;
    if (FileSystemUtils::exists(pathOf(entry)))
        return true;
    RyMessageBox::warning(
        this, RyProductInfo::productName(), tr("Invalid local file, click OK to remove from the list."));
    dropEntry(entry);
    return false;
}

void HistoryFileListWidget::selectOnly(QListWidgetItem* entry)
{
    setCurrentItem(entry, QItemSelectionModel::ClearAndSelect);
}

// The entries must be in a list of their own and not in m_lastSelection, because dropEntry() takes
// items out of that one during the loop.
void HistoryFileListWidget::removeEntries(const QList<QListWidgetItem*>& entries)
{
    DlgDeleteFile dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool deleteFiles = DlgDeleteFile::deletesLocalFile();
    int leftInPlace = 0;
    for (QListWidgetItem* entry : entries) {
        const QString path = pathOf(entry);
        // Only a failed move to the trash counts. With three entries, one trashed, one already
        // gone and one that the trash refuses, leftInPlace is 1 and all three rows go.
        if (deleteFiles && FileSystemUtils::exists(path) && !FileSystemUtils::moveToTrash(path))
            ++leftInPlace;
        dropEntry(entry);
    }
    // The entries go as asked; the user learns which files did not.
    if (leftInPlace > 0) {
        RyMessageBox::warning(this, RyProductInfo::productName(),
            tr("%n file(s) could not be moved to the trash and stay where they were.", nullptr, leftInPlace));
    }
}

void HistoryFileListWidget::dropEntry(QListWidgetItem* entry)
{
    HistoryFileUtils::removeSavefileFromHistory(pathOf(entry));
    // Forgotten before takeItem(), whose change of selection can call onSelectionChanged() and
    // walk this list.
    m_lastSelection.removeAll(entry);
    // takeItem() hands ownership to the caller, so the item is deleted here; the pointer is
    // invalid afterwards.
    delete takeItem(row(entry));
}

void HistoryFileListWidget::retranslateMenu()
{
    m_actPlay->setText(tr("Play"));
    m_actRename->setText(tr("Rename"));
    m_actOpen->setText(tr("Open folder"));
    m_actShare->setText(tr("Share"));
    m_actDelete->setText(tr("Delete"));
}
