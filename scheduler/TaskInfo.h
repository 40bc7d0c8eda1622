#pragma once

#include <QDateTime>
#include <QString>

// What a scheduled recording records, how it ends and what the computer does afterwards.
struct RecordInfo {
    int recwhat = 1; // 1 the screen, 2 audio only, 4 the webcam
    int stop = 1; // 0 by the user, 1 at date, 2 after length seconds, 3 file size (no rule stops on it)
    QDateTime date = QDateTime::currentDateTime(); // stop time of rule 1, local
    qint64 length = 180; // seconds, rule 2
    bool loop = false;
    int nloop = 1;
    int completedtask = 0; // RecStopEvent

    bool operator==(const RecordInfo& other) const;
    bool operator!=(const RecordInfo& other) const { return !(*this == other); }
};

// One scheduled task; name is its key.
struct TaskInfo {
    QString name;
    bool enable = false;
    bool repeat = false;
    short week = 0; // bit 0 Sunday ... bit 6 Saturday
    QString date; // start, "MM-dd-yyyy hh:mm:ss", local
    RecordInfo recInfo;

    bool operator==(const TaskInfo& other) const;
    bool operator!=(const TaskInfo& other) const { return !(*this == other); }
};

// The weekday text the task daemon keeps: seven "0"/"1" digits joined by ",", Sunday first.
QString week2Str(short week);
// The mask of a weekday text; every day when it has fewer than seven parts.
short str2week(const QString& text);
