#pragma once

#include "core/PictureSurface.h"

namespace screencast::player {

// Where a movie's pictures are painted, with a note over them while the movie loads.
class MovieSurface final : public PictureSurface {
    Q_OBJECT
public:
    explicit MovieSurface(QWidget* parent);
    void setLoading(bool loading);

signals:
    // Once, when a picture has been painted for the first time.
    void firstPictureShown();
    void resized(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_loading = true;
    bool m_pictureShown = false;
};

} // namespace screencast::player
