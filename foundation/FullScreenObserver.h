#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class CFullScreenCallback;

// Watches which window is active and tells its callback when the active window enters or leaves
// full screen (EWMH _NET_WM_STATE_FULLSCREEN). Does nothing off X11.
class FullScreenObserver : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit FullScreenObserver(QObject* parent = nullptr);
    ~FullScreenObserver() override;

    // Not owned; null stops the reports.
    void setCallback(CFullScreenCallback* callback) { m_pCallback = callback; }
    CFullScreenCallback* pCallback() const { return m_pCallback; }

    void startObservingFullScreenChanges();
    // Checks the active window and reports a change of its full-screen state.
    void workspaceFullScreenAppDidChange();
    bool isFullScreen() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    CFullScreenCallback* m_pCallback = nullptr;
    bool m_observing = false;
    bool m_lastFullScreen = false;
    quint32 m_activeWindowAtom = 0;
    quint32 m_stateAtom = 0;
    quint32 m_fullScreenAtom = 0;
};
