#pragma once

#include <QWidget>

// The preview area into which the recording engine draws its pictures (a window composite, a
// camera frame). Its owner hands the widget itself to the engine, which lays its own picture view
// over the whole of it and follows its size.
class NsImageViewWidget : public QWidget {
public:
    explicit NsImageViewWidget(QWidget* parent = nullptr);
};
