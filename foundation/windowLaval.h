#pragma once

#include "CFullScreenCallback.h"
#include "Singleton.h"

#include <QObject>

class FullScreenObserver;

// Brings the whole program in front when one of its windows is activated, and can report when the
// active window enters or leaves full screen.
class windowLaval : public QObject, public CFullScreenCallback, private Singleton<windowLaval> {
    Q_OBJECT
public:
    using Singleton::instance;
    using Singleton::release;

    // Raises every shown window of the program above other applications' windows, the active one on top.
    void onActiveAPP();
    void startObservingSpaceChanges();
    void onFullScreenChanged(bool isFullScreen) override;

signals:
    void fullScreenChanged(bool isFullScreen);

private:
    windowLaval() = default;

    friend class Singleton<windowLaval>;
    FullScreenObserver* m_observer = nullptr;
};
