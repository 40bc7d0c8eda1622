#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Drives the test sound server through its command-line tools.
namespace pulsetest {

// Runs pactl with the arguments; its standard output, trimmed. Fails the test on a non-zero exit.
QByteArray pactl(const QStringList& arguments);

// Loads a module; its index, for unload().
QString loadModule(const QString& module, const QStringList& arguments);
void unloadModule(const QString& index);

// A microphone of a test's own: a null sink "<name>_feed", which the test plays
// into, heard by a remap source "<name>_mic". What is still loaded goes with it.
class TestMicrophone {
public:
    explicit TestMicrophone(const QString& name);
    ~TestMicrophone();
    TestMicrophone(const TestMicrophone&) = delete;
    TestMicrophone& operator=(const TestMicrophone&) = delete;

    QString feed() const { return m_name + QStringLiteral("_feed"); }
    QString source() const { return m_name + QStringLiteral("_mic"); }
    // The microphone goes away, as when it is unplugged; its feed stays.
    void unplug();

private:
    QString m_name;
    QString m_sinkModule;
    QString m_sourceModule;
};

// Makes a device the server's default "sink" or "source" until restore() or the end of the scope.
class DefaultDevice {
public:
    DefaultDevice(const QString& kind, const QString& device);
    ~DefaultDevice() { restore(); }
    DefaultDevice(const DefaultDevice&) = delete;
    DefaultDevice& operator=(const DefaultDevice&) = delete;

    void restore();

private:
    QString m_kind;
    QString m_previous; // empty once restored
};

// Plays a sine tone into the sink in the background; returns when the player runs.
void playTone(const QString& sink, int frequencyHz, int durationMs);
// Waits until every tone started by playTone has finished.
void waitForTones();

} // namespace pulsetest
