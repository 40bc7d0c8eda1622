#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QVector>
#include <QWidget>

// A scene to record, shown as the desktop behind every other window:
// a still light background framed in green, and a band across the middle that moves every frame
// and shows the frame's number as blocks, so that each recorded or previewed picture can be dated
// and compared with what was on the screen. No colour of it is near black or magenta.
class BusyScene : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 1920;
    static constexpr int Height = 1080;
    // The moving band; everything else stays as it is.
    static QRect band() { return QRect(0, 360, Width, 360); }

    explicit BusyScene(QWidget* parent = nullptr);

    // Makes picture the scene as it shows the number, at its full size. A picture of the scene
    // already (any number) is only drawn anew where numbers differ; a null one is drawn whole.
    static void showNumber(QImage& picture, int number);
    // The number shown in a picture of the scene that lies, maybe scaled, at area; -1 when the
    // blocks cannot be read (another picture, or a broken one).
    static int numberIn(const QImage& picture, const QRect& area);
    // Where the scene lies in a picture that shows it whole and scaled: the box of its green frame.
    static QRect areaIn(const QImage& picture);

    // Milliseconds of elapsed() at which the number was painted; -1 when it never was.
    qint64 paintedAtMs(int number) const
    {
        return number >= 0 && number < m_paintedAtMs.size() ? m_paintedAtMs[number] : -1;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    QVector<qint64> m_paintedAtMs;
};
