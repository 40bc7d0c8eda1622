#pragma once

#include "RyDialogBase.h"

#include <memory>

class QMovie;

namespace Ui {
class ProgressDialog;
}

// The wait box shown over a window while a watermark picture is rendered or saved: an animation
// from the skin and a message. It closes when the work ends; the user cannot dismiss it.
class ProgressDialog : public RyDialogBase {
    Q_OBJECT
    Q_PROPERTY(QString moviePath MEMBER m_moviePath)
public:
    enum LoadType { LoadingPictures = 0, LoadingManagement = 1, CreatingWatermark = 2 };

    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // Sets the message of a LoadType; any other value leaves it as it is.
    void setLoadType(int type);
    QString messageText() const;
    void setMessageText(const QString& text);

public slots:
    // The work behind the box cannot be cancelled: Escape and the window's close do nothing.
    void reject() override;

protected:
    // The message goes with the request, so an answerer sees what the box says.
    RyModalRequest modalRequest() const override;

private:
    std::unique_ptr<Ui::ProgressDialog> m_ui;
    QString m_moviePath;
    QMovie* m_movie = nullptr;
};
