#pragma once

#include <QString>

// One scheduled recording task as the daemon keeps it. The texts are stored and handed back exactly
// as the program sent them; only enable, repeat, week and date are read, to decide when it starts.
struct StoredTask {
    QString name; // the key: unique among the tasks
    bool enable = false;
    bool repeat = false;
    QString week; // weekday digits, Sunday first: "0,1,0,1,0,0,0"
    QString date; // start time "MM-dd-yyyy hh:mm:ss", local time
    QString recinfo; // the program's JSON, delivered when the task fires

    bool operator==(const StoredTask& other) const
    {
        return name == other.name && enable == other.enable && repeat == other.repeat && week == other.week
            && date == other.date && recinfo == other.recinfo;
    }
    bool operator!=(const StoredTask& other) const { return !(*this == other); }
};
