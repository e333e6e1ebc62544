#pragma once

#include "support/scopedenvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

// A private XDG data tree for one test: XDG_DATA_HOME and XDG_DATA_DIRS point
// into a temporary folder for the lifetime of the object, so desktop-entry
// lookups see only the entries the test wrote. Restores the variables after.
class TemporaryXdgData
{
public:
    TemporaryXdgData()
    {
        QDir().mkpath(homeApplications());
        QDir().mkpath(systemApplications());
        QDir().mkpath(secondSystemApplications());
        m_environment.set("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        m_environment.set("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("system")) + u':'
                                                             + m_dir.filePath(QStringLiteral("system2"))));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative = {}) const { return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative); }
    QString homeApplications() const { return m_dir.filePath(QStringLiteral("home/applications")); }
    QString systemApplications() const { return m_dir.filePath(QStringLiteral("system/applications")); }
    QString secondSystemApplications() const { return m_dir.filePath(QStringLiteral("system2/applications")); }

    // Writes a file (creating its folders) and returns its absolute path.
    static QString writeFile(const QString &path, const QByteArray &contents)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write test file %s", qPrintable(path));
        file.write(contents);
        return QFileInfo(path).absoluteFilePath();
    }

    // Copies a fixture from tests/fixtures/ into a folder; returns the copy's path.
    static QString copyFixture(const QString &fixture, const QString &folder, const QString &asName = {})
    {
        QFile source(QStringLiteral(QUOBBLE_FIXTURES_DIR "/") + fixture);
        if (!source.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(fixture));
        const QString name = asName.isEmpty() ? QFileInfo(fixture).fileName() : asName;
        return writeFile(folder + u'/' + name, source.readAll());
    }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_environment;
};
