#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The kind of a recordings-list entry. All is only the recordings list's filter, never stored.
enum HistoryFileType {
    HistoryFileType_Image = 0,
    HistoryFileType_Video = 1,
    HistoryFileType_Audio = 2,
    HistoryFileType_All = 3,
};

// The recordings list: every file the program saved, newest first, kept in the settings value
// SettingsKeys::kSavedFilesHistory as lists of six strings (an older form has three). Items of any other
// shape are skipped by every operation and left where they are. Every change reads the whole list,
// changes one item and writes it back; UI thread only.
class HistoryFileUtils {
public:
    HistoryFileUtils() = delete;

    // One entry. The three texts are kept as the producer formed them; nothing parses them.
    struct HistoryFile {
        QString fileName;
        QString filePath; // the key by which entries are found
        int type = HistoryFileType_Image;
        QString resolution; // "1920*1080"
        QString duration; // "hh:mm:ss", empty for images
        QString size; // a number and "KB", "MB" or "GB"
    };

    static QList<HistoryFile> savefileHistroy();
    // Puts the entry in front of the list.
    static void addSavefileHistroy(
        const QString& path, int type, const QString& resolution, const QString& duration, const QString& size);
    // Removes the first entry whose path equals path exactly.
    static void removeSavefileFromHistory(const QString& path);
    // Gives the first entry with oldPath the new path and its file name, in place.
    static void updateSavefileHistory(const QString& oldPath, const QString& newPath);
    static QString getHistoryDefaultName(const QString& path);
};

Q_DECLARE_METATYPE(HistoryFileUtils::HistoryFile)
