#pragma once

#include <QString>

// Names the photos of one window: prefix + the stamp "yy-MM-dd_hh-mm-ss" + ".jpg", and within
// one second "(1)", "(2)", ... before ".jpg", so that photos taken in quick succession neither
// overwrite each other nor a file already there.
class PhotoFileName {
public:
    explicit PhotoFileName(QString prefix);

    // The path of the next photo in folder, stamped with the program's clock.
    QString next(const QString& folder);

private:
    const QString m_prefix;
    QString m_lastStamp;
    int m_counter = 0;
};
