#pragma once

#include <QString>

// The steps of the program's start-up and shutdown that read product data and settings, apart
// from the order in which main_entry runs them.
class AppStartup {
public:
    AppStartup() = delete;

    // The product parameter "isAboutIconShow": a value that reads as 0 (or is no number) hides
    // the About icon; empty leaves the framework's default.
    static void applyAboutIconSetting(const QString& isAboutIconShow);
    // The family configured for the language, else the English one, at 10 points; the system
    // font stays when neither is installed. Returns the family set, empty when none.
    static QString chooseApplicationFont(const QString& language);
    // Opens the application log, registers the log files gathered for feedback and records the
    // versions.
    static void openLogFiles();
    // Opens a product URL ("previewPostUrl", "previewPostUrlEx") unless it is blank.
    static void openProductUrl(const QString& url);
    // Logs the theme settings and applies the chosen skin, or the default skin when the chosen
    // one does not exist.
    static void applySkin();
    // Tells the user, in a message box on the UI thread, what the settings store reports: a
    // damaged file set aside, a first failed write. Without a handler (`false`) it stops.
    static void reportSettingsProblems(bool enabled);
};
