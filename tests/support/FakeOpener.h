#pragma once

#include "TestFiles.h"
#include "foundation/DesktopOpener.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The desktop's opener as a test wants it: an "xdg-open" that records each path it is given and
// ends with a status of the test's choosing, or none at all. While it lives, PATH holds only its
// folder, so the machine's own opener never runs.
class FakeOpener {
public:
    enum Behaviour {
        Opens, // ends with 0
        FindsNoApplication, // ends with 3, as xdg-open does when no application takes the file
        Missing // no opener on PATH
    };

    explicit FakeOpener(Behaviour behaviour)
        : m_path(qgetenv("PATH"))
    {
        QVERIFY(m_folder.isValid());
        if (behaviour != Missing) {
            const int status = behaviour == Opens ? 0 : 3;
            testfiles::writeFile(m_folder.filePath(QStringLiteral("xdg-open")),
                QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexit %2\n")
                    .arg(recordPath())
                    .arg(status)
                    .toUtf8(),
                QFileDevice::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_folder.path()));
    }

    ~FakeOpener() { qputenv("PATH", m_path); }

    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // What the opener was given, one run a line, in the order of the runs.
    QStringList opened() const
    {
        return QString::fromUtf8(testfiles::readFile(recordPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits until every opener the program started has ended and been answered.
    static void waitUntilAllEnded()
    {
        QTRY_VERIFY(QCoreApplication::instance()->findChildren<DesktopOpener*>().isEmpty());
    }

private:
    QString recordPath() const { return m_folder.filePath(QStringLiteral("opened.txt")); }

    QTemporaryDir m_folder;
    QByteArray m_path;
};
