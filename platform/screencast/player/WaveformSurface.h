#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QThread;

namespace screencast::player {

// Draws the sound's loudness along the time; the peaks are read on a thread
// of its own, so a long recording does not hold the window up.
class WaveformSurface final : public QWidget {
    Q_OBJECT
public:
    WaveformSurface(const QStringList& tracks, QWidget* parent = nullptr);
    ~WaveformSurface() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> m_peaks;
    QThread* m_reader;
};

} // namespace screencast::player
