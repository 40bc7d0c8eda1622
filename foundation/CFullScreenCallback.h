#pragma once

// Told when the active window enters or leaves full screen.
class CFullScreenCallback {
public:
    virtual void onFullScreenChanged(bool isFullScreen) = 0;

protected:
    ~CFullScreenCallback() = default;
};
