/*
 * Keeps the history of saved files in the settings store, newest first, each item a string list
 * read by position. Nothing is cached: each operation loads the whole list, and those that change
 * it write the whole list back. Items of an unexpected length are skipped when reading but stay
 * stored.
 */
#include "HistoryFileUtils.h"

#include "Settings.h"
#include "SettingsKeys.h"

#include <QFileInfo>
#include <QStringList>
#include <QVariantList>

namespace {

// Positions in a stored item.
enum Field { FileName = 0, FilePath = 1, Type = 2, Resolution = 3, Duration = 4, Size = 5 };
// Such items end after Type; Resolution, Duration and Size exist only in items of kItemSize.
constexpr int kOlderItemSize = 3;
constexpr int kItemSize = 6;

QVariantList storedItems()
{
    return Settings::value(SettingsKeys::kSavedFilesHistory).toList();
}

void storeItems(const QVariantList& items)
{
    Settings::set(SettingsKeys::kSavedFilesHistory, items);
}

// Guards the at() calls, which need the index to be in range; both accepted lengths include
// FileName, FilePath and Type.
bool isEntry(const QStringList& item)
{
    return item.size() == kOlderItemSize || item.size() == kItemSize;
}

// The position of the first entry whose path is path, or -1.
int indexOfPath(const QVariantList& items, const QString& path)
{
    for (int index = 0; index < items.size(); ++index) {
        const QStringList item = items.at(index).toStringList();
        if (isEntry(item) && item.at(FilePath) == path)
            return index;
    }
    return -1;
}

} // namespace

QList<HistoryFileUtils::HistoryFile> HistoryFileUtils::savefileHistroy()
{
    QList<HistoryFile> entries;
    for (const QVariant& stored : storedItems()) {
        const QStringList item = stored.toStringList();
        if (!isEntry(item))
            continue;
        HistoryFile entry;
        entry.fileName = item.at(FileName);
        entry.filePath = item.at(FilePath);
        entry.type = item.at(Type).toInt(); // a text that is no number reads as an image
        if (item.size() == kItemSize) {
            entry.resolution = item.at(Resolution);
            entry.duration = item.at(Duration);
            entry.size = item.at(Size);
        }
        entries.append(entry);
    }
    return entries;
}

void HistoryFileUtils::addSavefileHistroy(
    const QString& path, int type, const QString& resolution, const QString& duration, const QString& size)
{
    // The order has to match Field, since the readers go by position alone.
    const QStringList item { QFileInfo(path).fileName(), path, QString::number(type), resolution, duration, size };
    QVariantList items = storedItems();
    // Existing entries are not searched, so a path saved twice is listed twice, and indexOfPath()
    // finds the newer one first.
    items.prepend(item);
    storeItems(items);
}

void HistoryFileUtils::removeSavefileFromHistory(const QString& path)
{
    QVariantList items = storedItems();
    const int index = indexOfPath(items, path);
    if (index >= 0)
        items.removeAt(index);
    storeItems(items);
}

void HistoryFileUtils::updateSavefileHistory(const QString& oldPath, const QString& newPath)
{
    QVariantList items = storedItems();
    const int index = indexOfPath(items, oldPath);
    if (index >= 0) {
        // toStringList() returns a copy, so the changed item has to be put back into the list.
        // Only name and path are replaced, which keeps the item's length and its other fields.
        QStringList item = items.at(index).toStringList();
        item[FileName] = QFileInfo(newPath).fileName();
        item[FilePath] = newPath;
        items[index] = item;
    }
    storeItems(items);
}

QString HistoryFileUtils::getHistoryDefaultName(const QString& path)
{
    return QFileInfo(path).fileName();
}
