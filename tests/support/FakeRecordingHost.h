/*
 * Plays the panel's side of a recording session without any window. A test sets the three flags
 * first, hands the object to the session, and afterwards compares `calls` with the sequence it
 * expects. Requests other than frameWindow() and canRecord() append one entry, in the order they
 * arrive.
 */
#pragma once

#include "recorder/RecordingSession.h"

#include <QStringList>
#include <QWidget>

// A panel for the recording session that answers as told and notes what it was asked, by name.
class FakeRecordingHost : public RecordingHost {
public:
    bool sources = true;
    bool confirms = true;
    bool entersTaskMode = true;
    QStringList calls;

    QWidget* frameWindow() const override { return nullptr; }
    void updateSources() override { calls << QStringLiteral("updateSources"); }
    // Leaves no entry, so `calls` does not show whether or how often the question was put.
    bool canRecord() override { return sources; }
    void refuseWithoutSource() override { calls << QStringLiteral("refuseWithoutSource"); }
    bool confirmStart(bool byTask) override
    {
        // Noted before answering, so a refused start still shows: with confirms false, a task
        // start leaves "confirmStart(task)".
        calls << (byTask ? QStringLiteral("confirmStart(task)") : QStringLiteral("confirmStart"));
        return confirms;
    }
    void prepare() override { calls << QStringLiteral("prepare"); }
    void undoPreparation() override { calls << QStringLiteral("undoPreparation"); }
    void hideForRecording() override { calls << QStringLiteral("hideForRecording"); }
    void restoreAfterRecording(bool byTask) override
    {
        calls << (byTask ? QStringLiteral("restoreAfterRecording(task)") : QStringLiteral("restoreAfterRecording"));
    }
    void restoreAfterFailedStart(bool byTask) override
    {
        calls << (byTask ? QStringLiteral("restoreAfterFailedStart(task)") : QStringLiteral("restoreAfterFailedStart"));
    }
    bool enterTaskMode(int what) override
    {
        // The argument becomes part of the entry: enterTaskMode(2) leaves "enterTaskMode(2)",
        // whatever the answer.
        calls << QStringLiteral("enterTaskMode(%1)").arg(what);
        return entersTaskMode;
    }
    void startCameraRecording() override { calls << QStringLiteral("startCameraRecording"); }
    void setPanelCovered(bool covered) override
    {
        calls << (covered ? QStringLiteral("panel covered") : QStringLiteral("panel back"));
    }
};
