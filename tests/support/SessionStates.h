#pragma once

#include "recorder/RecordingSession.h"

// What a test needs of a recording session, told to it as the windows tell it.
struct SessionStates {
    bool recording = false;
    bool paused = false;
    bool previewing = false;
    bool barHidden = false;
};

// Starts a fresh session (a host connected before is gone with the old one) in that state. A
// preview is not a recording: previewing wins.
inline void putRecordingSession(const SessionStates& states)
{
    RecordingSession::release();
    RecordingSession* session = RecordingSession::instance();
    if (states.previewing) {
        session->previewOpened();
    } else if (states.recording) {
        session->recordingStarted();
        session->recordingPaused(states.paused);
    }
    session->barShown(!states.barHidden);
}
