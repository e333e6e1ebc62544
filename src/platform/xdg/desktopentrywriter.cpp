/*
 * Builds desktop entry text for the program. quoteExecArgument turns one argument into a form that
 * starts exactly that program, and escapeValue then makes a value fit after "Key=". render walks a
 * template line by line, replacing the Exec line of the [Desktop Entry] group and, for the
 * autostart copy, adding the autostart key. autostartEntry reads the bundled template and renders
 * it, and gives an empty array when there is no template.
 */
#include "platform/xdg/desktopentrywriter.h"

#include "vocabulary/resourcenames.h"

#include <QFile>

namespace {

const QString entryGroup = QStringLiteral("[Desktop Entry]");
const QString autostartKey = QStringLiteral("X-GNOME-Autostart-enabled=true");

// An empty argument needs quotes, or it would vanish from the command line; so does any argument
// holding a blank, a quote, a backslash or another character of the reserved set.
bool needsQuotes(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

// Blanks around the part before the first '=' are ignored, so "Exec = x" matches Exec; "ExecX=1",
// "Exec[de]=x" and a line starting with '=' do not.
bool isKeyLine(const QString &line, const QString &key)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals > 0 && line.left(equals).trimmed() == key;
}

} // namespace

// For example, /opt/my app/run is written in double quotes, while 50% gets no quotes, since '%' is
// not reserved, and becomes 50%%.
QString DesktopEntryWriter::quoteExecArgument(const QString &argument)
{
    QString written;
    if (needsQuotes(argument)) {
        written.append(u'"');
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                written.append(u'\\');
            written.append(c);
        }
        written.append(u'"');
    } else {
        written = argument;
    }
    // Field codes are expanded inside quotes too, so a literal '%' is doubled everywhere.
    written.replace(u'%', QStringLiteral("%%"));
    return written;
}

// Arguments are joined by single spaces, as render's Exec line is before escapeValue.
QString DesktopEntryWriter::execCommandLine(const QStringList &arguments)
{
    QStringList written;
    written.reserve(arguments.size());
    for (const QString &argument : arguments)
        written.append(quoteExecArgument(argument));
    return written.join(u' ');
}

// Only the first character can turn a space into "\s": " a b" becomes "\sa b".
QString DesktopEntryWriter::escapeValue(const QString &value)
{
    QString written;
    written.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\': written.append(QStringLiteral("\\\\")); break;
        case '\n': written.append(QStringLiteral("\\n")); break;
        case '\t': written.append(QStringLiteral("\\t")); break;
        case '\r': written.append(QStringLiteral("\\r")); break;
        case ' ':
            // Readers strip blanks after '='; a leading one must be escaped.
            written.append(i == 0 ? QStringLiteral("\\s") : QStringLiteral(" "));
            break;
        default: written.append(c); break;
        }
    }
    return written;
}

// One trailing newline of the template is dropped before splitting and one is added back at the
// end, so the output ends in a single newline and no empty line is added.
QByteArray DesktopEntryWriter::render(const QByteArray &templateText, const QString &programPath, bool autostart)
{
    // Quoted first, then escaped, so the backslashes added by quoting reach the reader as
    // backslashes.
    const QString execLine = QStringLiteral("Exec=") + escapeValue(quoteExecArgument(programPath));
    QStringList lines = QString::fromUtf8(templateText).split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();

    QStringList out;
    // inEntry is true only inside the first [Desktop Entry] group; wroteExec, once set, keeps any
    // later Exec line or entry group from getting another one.
    bool inEntry = false;
    bool wroteExec = false;
    // Keys of the entry group go in before the next group, or at the end.
    auto closeEntryGroup = [&] {
        if (!inEntry)
            return;
        // Before the blank lines that separate the group from the next one.
        qsizetype at = out.size();
        // Trailing blank lines are stepped over so the keys follow the group's last key: with out
        // ending in "Name=X" and "", at is the index of the blank line.
        while (at > 0 && out.at(at - 1).trimmed().isEmpty())
            --at;
        // Both keys go in at the same index, so Exec ends up above the autostart key.
        if (autostart)
            out.insert(at, autostartKey);
        if (!wroteExec)
            out.insert(at, execLine);
        // Set even when Exec was already written, so a later [Desktop Entry] group is not taken as
        // the entry group.
        wroteExec = true;
        inEntry = false;
    };
    for (const QString &line : std::as_const(lines)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            closeEntryGroup();
            // Only the first [Desktop Entry] group counts; any other group header ends it.
            inEntry = trimmed == entryGroup && !wroteExec;
            out.append(line);
            continue;
        }
        // The template's Exec line is replaced, and any further Exec line in the group is dropped.
        if (inEntry && isKeyLine(line, QStringLiteral("Exec"))) {
            if (!wroteExec)
                out.append(execLine);
            wroteExec = true;
            continue;
        }
        // An existing autostart key is dropped so that the one added at the group's end is the
        // only one; without autostart it stays as it is.
        if (inEntry && autostart && isKeyLine(line, QStringLiteral("X-GNOME-Autostart-enabled")))
            continue;
        out.append(line);
    }
    // Closes an entry group that runs to the end of the file; a template without a [Desktop Entry]
    // group gets no Exec line at all.
    closeEntryGroup();
    return (out.join(u'\n') + u'\n').toUtf8();
}

QByteArray DesktopEntryWriter::bundledTemplate()
{
    QFile file(QString(ResourceNames::desktopEntryTemplate));
    // A missing or unreadable resource gives an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray DesktopEntryWriter::autostartEntry(const QString &programPath)
{
    const QByteArray templateText = bundledTemplate();
    if (templateText.isEmpty())
        return {};
    return render(templateText, programPath, true);
}
