#pragma once

#include <QString>

#include <memory>

class QApplication;
class QWidget;

// The framework's start-up facade: builds the application object and owns it until uninit().
class Framework {
public:
    // Called when an update is required; Linux builds have no updater and never call it.
    using UpdateCallback = void (*)(bool updateRequired);

    // Builds the application object from the command line (argc must outlive uninit()) unless
    // one exists, and names the organisation and application after the product's native name.
    // mode and options select nothing on Linux.
    static bool init(int mode, int& argc, char** argv, int options);
    // True when this run only hands a URL over; never on Linux.
    static bool isAppUsedToPopUrl();
    static void setAboutIcnShow(bool show);
    static bool isAboutIcnShow();
    // The forced-update check: true lets start-up go on.
    static bool forceUpdatedCheck(UpdateCallback callback);
    static void startService();
    // Releases what init() made, the application object last.
    static void uninit();

    // The framework's styling of a list or other item view: no frame, no horizontal scroll bar.
    static void customizeWidgetStyle(QWidget* widget);

    // Writes one of the framework's own lines: through m_pLog when the program set it, else to
    // the log under the tag "Framework".
    static void writeLog(const QString& line);

    // The program's receiver for the framework's log lines.
    static void (*m_pLog)(char* line);

private:
    static std::unique_ptr<QApplication> s_application;
    static bool s_aboutIconShown;
    static bool s_servicesStarted;
};
