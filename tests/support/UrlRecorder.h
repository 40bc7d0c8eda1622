#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the URLs the program hands to the desktop, so nothing is opened for real. Register it
// with QDesktopServices::setUrlHandler(scheme, &recorder, "open").
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};
