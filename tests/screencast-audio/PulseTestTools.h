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

// Plays a sine tone into the sink in the background; returns when the player runs.
void playTone(const QString& sink, int frequencyHz, int durationMs);
// Waits until every tone started by playTone has finished.
void waitForTones();

} // namespace pulsetest
