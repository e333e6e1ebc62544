#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes desktop entries: Exec command lines quoted so that any path starts
// exactly that program, and the program's own entry from its one template
// (installed into share/applications, and copied into the autostart folder).
class DesktopEntryWriter
{
public:
    // One Exec argument: quoted when it holds a reserved character, with '"',
    // '`', '$' and '\' escaped inside the quotes, and '%' written as "%%".
    static QString quoteExecArgument(const QString &argument);
    static QString execCommandLine(const QStringList &arguments);

    // A string value as written after "Key=": backslash, newline, tab and
    // carriage return escaped, a leading space as "\s".
    static QString escapeValue(const QString &value);

    // The template with its Exec value replaced by the program path and, for
    // the autostart copy, "X-GNOME-Autostart-enabled=true" added.
    static QByteArray render(const QByteArray &templateText, const QString &programPath, bool autostart);

    // The template compiled into the program; empty when it is missing.
    static QByteArray bundledTemplate();
    // The autostart entry of the program at programPath (the running binary's
    // absolute path), from the bundled template.
    static QByteArray autostartEntry(const QString &programPath);
};
