/*
 * Finds and parses XDG desktop entry files. A line parser keeps the keys of the first [Desktop
 * Entry] group with escapes resolved, chooses the localised Name from the locale environment, and
 * derives the desktop-file id from the file's place under the application folders. scan walks the
 * folders in priority order, and the first folder holding an id claims it; byId resolves one id to
 * its file without scanning, trying each '-' as a possible subfolder separator. Exec values are
 * split into arguments with quoting undone and field codes removed, and execProgramName reads the
 * started program from them.
 */
#include "platform/xdg/desktopentries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// A .desktop file is a few kilobytes; anything far larger is not one, and
// reading it whole would be a cheap way to stall the program.
constexpr qint64 maximumEntrySize = 1024 * 1024;

// Resolves \s, \n, \t, \r and \\; other pairs stay as written, so "a\sb\;c" becomes "a b\;c".
QString unescape(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash that ends the string has nothing to escape and is copied as is.
        if (c != u'\\' || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw.at(i + 1);
        switch (next.unicode()) {
        case 's': out.append(u' '); break;
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        case '\\': out.append(u'\\'); break;
        default:
            // "\;" and the like belong to list values: keep them as written.
            out.append(c);
            out.append(next);
            break;
        }
        // Skips the escaped character, which was already consumed above.
        ++i;
    }
    return out;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The locale whose names we show, in the order the lookup tries its forms:
// lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeCandidates()
{
    QString locale;
    // The first non-empty variable of the three decides, so LC_ALL overrides LANG.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    if (locale.isEmpty())
        locale = QLocale::system().name();

    QString modifier;
    // Example "sr_RS.UTF-8@latin": the modifier "latin" is cut off first, then ".UTF-8", leaving
    // "sr_RS"; the candidates are sr_RS@latin, sr_RS, sr@latin, sr.
    if (const qsizetype at = locale.indexOf(u'@'); at >= 0) {
        modifier = locale.mid(at + 1);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0)
        locale.truncate(dot);
    // The C and POSIX locales give no candidates, so only untranslated keys are used.
    if (locale.isEmpty() || locale == u"C" || locale == u"POSIX")
        return {};

    const qsizetype underscore = locale.indexOf(u'_');
    const QString language = underscore >= 0 ? locale.left(underscore) : locale;
    const QString country = underscore >= 0 ? locale.mid(underscore + 1) : QString();

    QStringList candidates;
    if (!country.isEmpty() && !modifier.isEmpty())
        candidates << language + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        candidates << language + u'_' + country;
    if (!modifier.isEmpty())
        candidates << language + u'@' + modifier;
    candidates << language;
    return candidates;
}

QString localised(const QHash<QString, QString> &values, const QString &key, const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        // Tries "Name[sr_RS@latin]" and the other candidates in order, then the bare key; the
        // result is empty when none is present.
        const auto it = values.constFind(key + u'[' + candidate + u']');
        if (it != values.constEnd())
            return *it;
    }
    return values.value(key);
}

bool isTrue(const QString &value)
{
    // "1" is the old spelling some entries still carry.
    return value == u"true" || value == u"1";
}

// Example "kde/org.x.app.desktop" gives "kde-org.x.app".
QString idFromRelativePath(QString relative)
{
    if (relative.endsWith(desktopSuffix))
        relative.chop(desktopSuffix.size());
    relative.replace(u'/', u'-');
    return relative;
}

QString baseId(const QString &filePath)
{
    return idFromRelativePath(QFileInfo(filePath).fileName());
}

// The desktop-file id of a path: its place under an XDG application folder,
// else (an entry somewhere else) its base name.
QString idForPath(const QString &filePath)
{
    const QFileInfo info(filePath);
    // Both the cleaned path and the canonical path are tried, so a file reached through a
    // symlinked folder still gets its id relative to that folder.
    const QString cleaned = QDir::cleanPath(info.absoluteFilePath());
    const QString canonical = info.canonicalFilePath();
    for (const QString &dir : DesktopEntries::applicationDirs()) {
        const QString prefix = QDir::cleanPath(dir) + u'/';
        if (cleaned.startsWith(prefix))
            return idFromRelativePath(cleaned.mid(prefix.size()));
        const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
        // Canonical paths are empty for files that do not exist, hence those checks; the appended
        // '/' keeps ".../applications2" from matching ".../applications".
        if (!canonical.isEmpty() && !canonicalDir.isEmpty() && canonical.startsWith(canonicalDir + u'/'))
            return idFromRelativePath(canonical.mid(canonicalDir.size() + 1));
    }
    return baseId(filePath);
}

// Whether a key is kept: with `candidates`, a translated key ("Name[de]") only in one of
// those locales, since a kept entry needs no other language's texts.
bool keepsKey(const QString &key, const QStringList *candidates)
{
    if (!candidates || !key.endsWith(u']'))
        return true;
    const qsizetype open = key.indexOf(u'[');
    // "Name[de]" (size 8, '[' at 4) slices "de" out for the check; a key that ends in ']' but has
    // no '[' is kept.
    return open < 0 || candidates->contains(QStringView(key).sliced(open + 1, key.size() - open - 2));
}

// All keys, or (given the locale candidates) the untranslated ones and those of the locale.
std::optional<DesktopEntry> parseContents(const QByteArray &contents, const QString &filePath, const QString &id,
                                          const QStringList *keptLocales = nullptr)
{
    const QStringList lines = QString::fromUtf8(contents).split(u'\n');
    QHash<QString, QString> values;
    bool inEntry = false;
    bool foundEntry = false;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // A repeated [Desktop Entry] group is malformed; the first one counts.
            inEntry = !foundEntry && trimmed == u"[Desktop Entry]";
            foundEntry = foundEntry || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines with no '=' and lines that start with one; a key that is blank after
        // trimming is caught below.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keepsKey(key, keptLocales))
            continue;
        QString value = line.mid(equals + 1);
        qsizetype start = 0;
        // Only spaces and tabs are trimmed, and before unescaping, so an escaped "\s" at either
        // end survives as a space.
        while (start < value.size() && isBlank(value.at(start)))
            ++start;
        qsizetype end = value.size();
        while (end > start && isBlank(value.at(end - 1)))
            --end;
        value = value.mid(start, end - start);
        // The first occurrence of a key wins; later duplicates are ignored.
        if (!key.isEmpty() && !values.contains(key))
            values.insert(key, unescape(value));
    }
    if (!foundEntry)
        return std::nullopt;

    DesktopEntry entry;
    entry.id = id;
    entry.filePath = QFileInfo(filePath).absoluteFilePath();
    entry.type = values.value(QStringLiteral("Type"));
    // With kept locales, Name is chosen from the same candidates used to filter keys, so the
    // chosen key was kept; without them the environment is read on each parse.
    entry.name = localised(values, QStringLiteral("Name"), keptLocales ? *keptLocales : localeCandidates());
    entry.exec = values.value(QStringLiteral("Exec"));
    entry.startupWMClass = values.value(QStringLiteral("StartupWMClass"));
    entry.icon = values.value(QStringLiteral("Icon"));
    entry.hidden = isTrue(values.value(QStringLiteral("Hidden")));
    entry.noDisplay = isTrue(values.value(QStringLiteral("NoDisplay")));
    entry.values = std::move(values);
    return entry;
}

std::optional<DesktopEntry> parsePath(const QString &path, const QString &id, const QStringList *keptLocales = nullptr)
{
    QFile file(path);
    // Files over 1 MiB are refused; the read is capped at the same size in case the file grows
    // after the check.
    if (!QFileInfo(path).isFile() || file.size() > maximumEntrySize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseContents(file.read(maximumEntrySize), path, id, keptLocales);
}

// The .desktop files of one folder with their ids, in id order; the subfolders walked
// are added to `subfolders`.
QList<std::pair<QString, QString>> scanFolder(const QString &dir, QStringList &subfolders)
{
    QList<std::pair<QString, QString>> found;
    const QString prefix = dir + u'/';
    // AllDirs lists folders whatever the name filter, so subfolders are reported and descended;
    // FollowSymlinks also descends symlinked folders.
    QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(prefix))
            continue;
        if (it.fileInfo().isDir())
            subfolders.append(path);
        else
            found.append({idFromRelativePath(path.mid(prefix.size())), path});
    }
    // Pairs sort by id, then path, which gives scan its id order within a folder.
    std::sort(found.begin(), found.end());
    return found;
}

// The file of an id inside one folder; a '-' of the id may stand for a subfolder.
std::optional<QString> resolveInFolder(const QString &dir, const QString &rest)
{
    // Example "kde-org.x.app": tries dir/kde-org.x.app.desktop, then the folder dir/kde with rest
    // "org.x.app"; every dash is tried and each call recurses, so "a-b-c" also finds a/b/c.
    const QString direct = dir + u'/' + rest + desktopSuffix;
    if (QFileInfo(direct).isFile())
        return direct;
    // Starting above 0 means a leading dash never names an empty folder.
    for (qsizetype dash = rest.indexOf(u'-'); dash > 0; dash = rest.indexOf(u'-', dash + 1)) {
        // An id comes from window properties too: "." and ".." must not lead out of the folder.
        const QString component = rest.left(dash);
        if (component == u"." || component == u"..")
            continue;
        const QString sub = dir + u'/' + component;
        if (QFileInfo(sub).isDir()) {
            if (auto path = resolveInFolder(sub, rest.mid(dash + 1)))
                return path;
        }
    }
    return std::nullopt;
}

// The arguments of an Exec value: quoting resolved, field codes (%U, %f...)
// dropped, "%%" read as a literal '%'.
QStringList splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool inQuote = false;
    bool hasArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuote) {
            // Inside quotes a backslash escapes only ", `, $ or \; before any other character it
            // is kept literally.
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec.at(i + 1)))
                current.append(exec.at(++i));
            else if (c == u'"')
                inQuote = false;
            else
                current.append(c);
        } else if (isBlank(c)) {
            if (hasArg)
                args.append(current);
            current.clear();
            hasArg = false;
        } else if (c == u'"') {
            inQuote = true;
            hasArg = true;
        } else {
            current.append(c);
            hasArg = true;
        }
    }
    if (hasArg)
        args.append(current);

    QStringList resolved;
    for (QString &arg : args) {
        // Only a whole two-character argument such as %U is dropped; a code inside a longer
        // argument, as in "--file=%f", is kept as written.
        if (arg.size() == 2 && arg.at(0) == u'%' && arg.at(1) != u'%')
            continue;
        resolved.append(arg.replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    return resolved;
}

} // namespace

QString DesktopEntries::execProgramName(const QString &exec)
{
    // Example "env FOO=1 -i /usr/bin/app %U": env is skipped, then FOO=1 and -i, and the result is
    // "app"; only the first env is treated this way.
    bool afterEnv = false;
    for (const QString &arg : splitExec(exec)) {
        const QString base = QFileInfo(arg).fileName();
        if (!afterEnv && base == u"env") {
            afterEnv = true;
            continue;
        }
        if (afterEnv && (arg.contains(u'=') || arg.startsWith(u'-')))
            continue;
        return base;
    }
    // Empty when Exec is empty or holds only env and its settings.
    return {};
}

bool DesktopEntries::isApplication(const DesktopEntry &entry)
{
    return entry.type == u"Application" && !entry.hidden;
}

std::optional<DesktopEntry> DesktopEntries::parseFile(const QString &path)
{
    return parsePath(path, idForPath(path));
}

std::optional<DesktopEntry> DesktopEntries::parse(const QByteArray &contents, const QString &filePath)
{
    return parseContents(contents, filePath, idForPath(filePath));
}

QStringList DesktopEntries::execArguments(const QString &exec)
{
    return splitExec(exec);
}

QStringList DesktopEntries::applicationDirs()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");

    // The user folder comes first, so its entries claim ids before the system's.
    QStringList dirs{QDir::cleanPath(home + QStringLiteral("/applications"))};
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are invalid in the variable and must be ignored.
        if (!QDir::isAbsolutePath(dir))
            continue;
        const QString applications = QDir::cleanPath(dir + QStringLiteral("/applications"));
        // Folders listed twice are kept once, so none is scanned twice.
        if (!dirs.contains(applications))
            dirs.append(applications);
    }
    return dirs;
}

QList<DesktopEntry> DesktopEntries::scan(QStringList *subfolders)
{
    QList<DesktopEntry> entries;
    QSet<QString> claimed;
    QStringList walked;
    // Computed once per scan and used by every parse, both to filter keys and to pick Name.
    const QStringList locales = localeCandidates();
    for (const QString &dir : applicationDirs()) {
        for (const auto &[id, path] : scanFolder(dir, walked)) {
            // An earlier folder already holds this id; the later file is never parsed.
            if (claimed.contains(id))
                continue;
            auto entry = parsePath(path, id, &locales);
            // A file that fails to parse (too large, unreadable, no group) claims nothing, so a
            // later folder can still supply the id.
            if (!entry)
                continue;
            // A Hidden entry still claims its id: it masks the ones further down.
            claimed.insert(id);
            entries.append(std::move(*entry));
        }
    }
    if (subfolders)
        *subfolders = std::move(walked);
    return entries;
}

QList<DesktopEntry> DesktopEntries::all()
{
    QList<DesktopEntry> entries = scan();
    entries.removeIf([](const DesktopEntry &entry) { return !isApplication(entry); });
    return entries;
}

std::optional<DesktopEntry> DesktopEntries::byId(const QString &id)
{
    // Refuses ids with '/' or a leading '.', which keeps the lookup inside the application
    // folders; an empty id has no file.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.'))
        return std::nullopt;
    for (const QString &dir : applicationDirs()) {
        const auto path = resolveInFolder(dir, id);
        if (!path)
            continue;
        auto entry = parsePath(*path, id);
        if (!entry)
            continue;
        // The first folder that resolves and parses the id decides: a Hidden or non-Application
        // entry there means none, and later folders are not consulted.
        if (!isApplication(*entry))
            return std::nullopt;
        return entry;
    }
    return std::nullopt;
}

std::optional<ApplicationBundle> DesktopEntries::bundleForUrl(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    // Only a file URL with no host or "localhost" is accepted.
    if (!url.host().isEmpty() && url.host() != u"localhost")
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path) || !path.endsWith(desktopSuffix))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    // parseFile derives the id from the path, so a file outside the application folders gets its
    // base name as the bundle identifier.
    const auto entry = parseFile(path);
    if (!entry || !isApplication(*entry))
        return std::nullopt;
    ApplicationBundle bundle;
    bundle.bundleIdentifier = entry->id;
    if (!entry->name.isEmpty())
        bundle.displayName = entry->name;
    bundle.iconName = entry->icon;
    return bundle;
}

std::optional<QUrl> DesktopEntries::urlForId(const QString &id)
{
    const auto entry = byId(id);
    if (!entry)
        return std::nullopt;
    return QUrl::fromLocalFile(entry->filePath);
}
