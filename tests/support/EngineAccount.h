#pragma once

// The engine's own account of a recording, as it logs it when the recording
// ends: what real-time tests hold a file against, instead of the wall clock,
// whose pace a loaded machine changes.

#include "platform/logging/Log.h"
#include "support/RecordingTiming.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QtTest>

#include <cmath>

namespace engineaccount {

struct Recording {
    bool found = false;
    qint64 pictures = 0; // written into the file
    qint64 unchanged = 0; // read, but the picture before them lasts longer instead
    qint64 missedSlots = 0; // no picture was read for them
    qint64 late = 0; // read after their slot had one
    qint64 dropped = 0; // the encoder fell behind
    double recordedS = 0.0; // the timeline's end, pauses left out
    qint64 slotCount = 0; // where the file's pictures end, in frame slots
    QString file; // complete, incomplete or removed

    // Every slot up to the end holds a picture, written, unchanged or dropped, or was missed.
    qint64 accountedSlots() const { return pictures + unchanged + dropped + missedSlots; }
};

// Sends the engine's log to path for the test's life (a fresh file each time).
inline bool logInto(const QString& path)
{
    QFile::remove(path);
    return SetLogfile(path.toLocal8Bit().constData());
}

namespace detail {

inline QRegularExpressionMatch lastMatch(const QString& logPath, const QRegularExpression& line)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QRegularExpressionMatch last;
    for (QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(log.readAll())); it.hasNext();)
        last = it.next();
    return last;
}

// The recording in the last line of the log that matches line, whose named groups give the figures.
inline Recording lastRecording(const QString& logPath, const QRegularExpression& line)
{
    const QRegularExpressionMatch match = lastMatch(logPath, line);
    Recording recording;
    if (!match.hasMatch())
        return recording;
    recording.found = true;
    recording.pictures = match.captured(QStringLiteral("pictures")).toLongLong();
    recording.unchanged = match.captured(QStringLiteral("unchanged")).toLongLong();
    recording.missedSlots = match.captured(QStringLiteral("missed")).toLongLong();
    recording.late = match.captured(QStringLiteral("late")).toLongLong();
    recording.dropped = match.captured(QStringLiteral("dropped")).toLongLong();
    recording.recordedS = match.captured(QStringLiteral("seconds")).toDouble();
    recording.slotCount = match.captured(QStringLiteral("slots")).toLongLong();
    recording.file = match.captured(QStringLiteral("file"));
    return recording;
}

} // namespace detail

// The screen recording that ended last in the log at logPath.
inline Recording lastScreenRecording(const QString& logPath)
{
    static const QRegularExpression line(
        QStringLiteral("recording ended: (?<pictures>\\d+) pictures, (?<unchanged>\\d+) unchanged, (?<missed>\\d+) "
                       "slots missed, (?<late>\\d+) late, (?<dropped>\\d+) dropped, (?<seconds>[\\d.]+) s recorded "
                       "in (?<slots>\\d+) slots, file (?<file>\\w+)"));
    return detail::lastRecording(logPath, line);
}

// The camera recording that ended last in the log at logPath; a camera keeps
// every picture it gets a slot for, so none is unchanged.
inline Recording lastCameraRecording(const QString& logPath)
{
    static const QRegularExpression line(
        QStringLiteral("camera recording ended at (?<seconds>[\\d.]+) s in (?<slots>\\d+) slots: (?<pictures>\\d+) "
                       "pictures, (?<missed>\\d+) slots missed, (?<late>\\d+) in a slot already taken, "
                       "(?<dropped>\\d+) dropped, file (?<file>\\w+)"));
    return detail::lastRecording(logPath, line);
}

// A sound-only recording as its engine logged its end: recorded seconds and bytes written.
struct SoundRecording {
    bool found = false;
    double recordedS = 0.0;
    qint64 bytes = 0;
};

inline SoundRecording lastSoundRecording(const QString& logPath)
{
    static const QRegularExpression line(QStringLiteral("audio recording stopped: ([\\d.]+) s, (\\d+) bytes"));
    const QRegularExpressionMatch match = detail::lastMatch(logPath, line);
    SoundRecording recording;
    if (!match.hasMatch())
        return recording;
    recording.found = true;
    recording.recordedS = match.captured(1).toDouble();
    recording.bytes = match.captured(2).toLongLong();
    return recording;
}

inline QString describe(const Recording& r)
{
    return QStringLiteral("account: %1 pictures, %2 unchanged, %3 missed, %4 late, %5 dropped, %6 s in %7 slots")
        .arg(r.pictures)
        .arg(r.unchanged)
        .arg(r.missedSlots)
        .arg(r.late)
        .arg(r.dropped)
        .arg(r.recordedS)
        .arg(r.slotCount);
}

// A file against the account of its recording: it holds exactly the pictures
// written, its pictures last exactly the slots accounted for (a missed slot
// lengthens the picture before it, it does not shorten the file), and those
// slots end where the recorded time does. shiftS: how far the file's pictures
// may end late by design (the AAC frame a sound track starts early).
enum class Pauses { None, Resumed };
inline void verifyFileMatches(const Recording& account, int filePictures, double fileSeconds, int frameRate,
    double shiftS = 0.0, Pauses pauses = Pauses::None)
{
    QVERIFY2(account.found, "the engine logged no end of the recording");
    const QString facts = QStringLiteral("%1 pictures in %2 s in the file; %3")
                              .arg(filePictures)
                              .arg(fileSeconds)
                              .arg(describe(account));
    QVERIFY2(account.file == QLatin1String("complete"), qPrintable(facts));
    QVERIFY2(filePictures == account.pictures, qPrintable(facts));
    QVERIFY2(account.accountedSlots() == account.slotCount, qPrintable(facts));
    const double slotsS = double(account.slotCount) / frameRate;
    QVERIFY2(std::abs(fileSeconds - slotsS) <= recordingtiming::fileTimestampS(frameRate) + shiftS, qPrintable(facts));
    const double endSlackS = recordingtiming::pictureEndSlackS(frameRate)
        + (pauses == Pauses::Resumed ? recordingtiming::resumedStretchLateS(frameRate) : 0.0);
    QVERIFY2(std::abs(slotsS - account.recordedS) <= endSlackS, qPrintable(facts));
}

} // namespace engineaccount
