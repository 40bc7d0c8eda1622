#pragma once

#include <QImage>
#include <QWidget>

// The view into which the recording engine draws a preview picture (a window composite, a camera
// frame). Its owner hands the widget itself to the engine, which delivers each picture through the
// slot setImage, by name and queued when it runs on another thread:
//   QMetaObject::invokeMethod(view, "setImage", Qt::QueuedConnection, Q_ARG(QImage, picture));
// The picture is shown centred, scaled down to fit with its proportions kept, never scaled up.
class NsImageViewWidget : public QWidget {
    Q_OBJECT

public:
    explicit NsImageViewWidget(QWidget* parent = nullptr);

    QImage image() const { return m_image; }

public slots:
    // A null picture clears the view.
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
