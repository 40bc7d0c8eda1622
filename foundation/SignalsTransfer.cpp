/*
 * Turns a saved recording into a history entry that is stored and then announced with the same
 * values.
 */
#include "SignalsTransfer.h"

#include <QFileInfo>

SignalsTransfer::SignalsTransfer()
    : QObject(nullptr)
{
    // So that a receiver may also take the entry through a queued connection.
    qRegisterMetaType<HistoryFileUtils::HistoryFile>("HistoryFile");
    qRegisterMetaType<HistoryFileUtils::HistoryFile>();
}

void SignalsTransfer::addHistoryFile(
    const QString& path, int type, const QString& resolution, const QString& duration, const QString& size)
{
    // The list is written before the signal goes out, so a directly connected receiver that reads
    // it back already finds the entry.
    HistoryFileUtils::addSavefileHistroy(path, type, resolution, duration, size);
    HistoryFileUtils::HistoryFile entry;
    entry.fileName = QFileInfo(path).fileName();
    entry.filePath = path;
    entry.type = type;
    entry.resolution = resolution;
    entry.duration = duration;
    entry.size = size;
    emit onAddHistoryFile(entry);
}
