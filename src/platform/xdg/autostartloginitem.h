#pragma once

#include "platform/loginitem.h"

#include <QString>
#include <QStringList>

// Launch at login through an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<desktop file name>.desktop. A user entry shadows a
// system entry of that name in $XDG_CONFIG_DIRS/autostart, so turning off a
// program the system starts writes a user entry with Hidden=true. The state is
// read from disk each time it is asked for; the files are a few hundred bytes.
class AutostartLoginItem : public LoginItem
{
    Q_OBJECT
public:
    // desktopFileName without ".desktop"; programPath is what the entry starts.
    AutostartLoginItem(QString desktopFileName, QString programPath, QObject *parent = nullptr);

    // The program to start at login: $APPIMAGE when set (an AppImage is mounted at
    // a new path on each run), else the running executable.
    static QString defaultProgramPath();

    bool isEnabled() const override;
    Status setEnabled(bool enabled) override;

    // $XDG_CONFIG_HOME/autostart/<name>.desktop, read from the environment now.
    QString userEntryPath() const;
    // The first system entry of that name, or empty.
    QString systemEntryPath() const;

    // The entry this item writes, enabled or hidden: the program's own entry
    // starting `programPath`. Empty when the program has no entry to copy.
    QByteArray entryText(bool hidden) const;

private:
    Status writeUserEntry(bool hidden) const;
    Status removeUserEntry() const;
    QString fileName() const;

    QString m_desktopFileName;
    QString m_programPath;
};
