#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The desktop entries of tests/fixtures/x11/applications installed under temporary XDG
// folders (XDG_DATA_HOME empty, XDG_DATA_DIRS one folder whose path holds a space) for
// the lifetime of the object; the previous values come back afterwards.
// "*.desktop.in" files are installed without ".in", with @TEST_BINARY@ replaced by the
// running executable's base name: the seahorse-shaped entry then names the test binary
// in Exec, so a window of that binary is found through its executable.
class XdgApplicationFixtures
{
public:
    XdgApplicationFixtures();
    ~XdgApplicationFixtures();
    XdgApplicationFixtures(const XdgApplicationFixtures &) = delete;
    XdgApplicationFixtures &operator=(const XdgApplicationFixtures &) = delete;

    bool ok() const { return m_ok; }
    // The folder holding the installed entries.
    QString applicationsPath() const { return m_applications; }
    QString entryPath(const QString &id) const;

private:
    QTemporaryDir m_temp;
    QString m_applications;
    bool m_ok = false;
    QByteArray m_previousHome;
    QByteArray m_previousDirs;
    bool m_hadHome = false;
    bool m_hadDirs = false;
};
