#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QString>
#include <QVector>

#include <atomic>

// An audio level meter: 56 vertical bars, each filled with a vertical colour gradient, fed one array
// of levels at a time. The skin sets the gradient's colours and stops and the bars' width and spacing.
class CustomLEDFrame : public QFrame {
    Q_OBJECT
    // Each write appends to the lists; the read gives the last entry.
    Q_PROPERTY(QString rectColor READ rectColor WRITE setRectColor)
    Q_PROPERTY(QString colorGradient READ colorGradient WRITE setColorGradient)
    Q_PROPERTY(QString volumeSpacing READ volumeSpacing WRITE setVolumeSpacing)
    Q_PROPERTY(QString volumeWidth READ volumeWidth WRITE setVolumeWidth)

public:
    static constexpr int kBarCount = 56;

    explicit CustomLEDFrame(QWidget* parent = nullptr);

    // Bar i takes its level from levels[2 * i] (two values per bar, the second unused): the absolute
    // value times 5, at most 1, written back into the array. Only elements below count are read;
    // bars without an element are left empty. A null array or a count of 0 or less changes nothing.
    void setVolume(int count, float* levels);

    // The finished flag is shared by every meter: while it is set, levels are refused, and the next
    // paint shows no bars and clears it.
    static void startRecord();
    static void finishRecord();

    // Centres the meter on the window, at least as tall as its size hint.
    void setMainWindow(QWidget* window);

    QString rectColor() const;
    // Comma-separated colour names, appended to the gradient's colours.
    void setRectColor(const QString& colours);
    QString colorGradient() const;
    // Comma-separated positions (0 at a bar's bottom, 1 at the frame's top), appended to the stops.
    void setColorGradient(const QString& stops);
    QString volumeSpacing() const;
    void setVolumeSpacing(const QString& spacing);
    QString volumeWidth() const;
    void setVolumeWidth(const QString& width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutBars();

    static std::atomic<bool> s_finished;

    QWidget* m_mainWindow = nullptr;
    QList<QColor> m_barColours;
    QList<float> m_gradientStops;
    int m_barSpacing = 2;
    int m_barWidth = 4;
    QVector<QRect> m_bars;
};
