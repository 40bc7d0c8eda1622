#pragma once

#include <QFrame>
#include <QSize>
#include <QString>

class QLabel;
class QMovie;

// A round picture button: shows a still picture and plays an animated GIF while the pointer is
// inside the circle of `radius` pixels around the picture's centre. The skin sets the pictures.
class FfButtonGifBg : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString gifBg READ gifBg WRITE setGifBg)
    Q_PROPERTY(QString normalIcon READ normalIcon WRITE setNormalIcon)
    Q_PROPERTY(int radius READ radius WRITE setRadius)

public:
    explicit FfButtonGifBg(QWidget* parent = nullptr);
    ~FfButtonGifBg() override;

    QString gifBg() const { return m_gifBg; }
    // Sizes the picture to the GIF's first frame and centres it.
    void setGifBg(const QString& path);
    QString normalIcon() const { return m_normalIcon; }
    // Shows the still picture at once.
    void setNormalIcon(const QString& path);
    // 0 means: half the picture's smaller side, taken at the first pointer move.
    int radius() const { return m_radius; }
    void setRadius(int radius) { m_radius = radius; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startGif();
    void showStill();
    void centrePicture();

    QString m_gifBg;
    QSize m_gifSize;
    QLabel* m_picture = nullptr;
    QMovie* m_movie = nullptr;
    QString m_normalIcon;
    bool m_hover = false;
    int m_radius = 0;
};
