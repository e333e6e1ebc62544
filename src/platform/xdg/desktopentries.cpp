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

QString unescape(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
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
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    if (locale.isEmpty())
        locale = QLocale::system().name();

    QString modifier;
    if (const qsizetype at = locale.indexOf(u'@'); at >= 0) {
        modifier = locale.mid(at + 1);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0)
        locale.truncate(dot);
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

QString localised(const QHash<QString, QString> &values, const QString &key)
{
    for (const QString &candidate : localeCandidates()) {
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
    const QString cleaned = QDir::cleanPath(info.absoluteFilePath());
    const QString canonical = info.canonicalFilePath();
    for (const QString &dir : DesktopEntries::applicationDirs()) {
        const QString prefix = QDir::cleanPath(dir) + u'/';
        if (cleaned.startsWith(prefix))
            return idFromRelativePath(cleaned.mid(prefix.size()));
        const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
        if (!canonical.isEmpty() && !canonicalDir.isEmpty() && canonical.startsWith(canonicalDir + u'/'))
            return idFromRelativePath(canonical.mid(canonicalDir.size() + 1));
    }
    return baseId(filePath);
}

std::optional<DesktopEntry> parseContents(const QByteArray &contents, const QString &filePath, const QString &id)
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
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1);
        qsizetype start = 0;
        while (start < value.size() && isBlank(value.at(start)))
            ++start;
        qsizetype end = value.size();
        while (end > start && isBlank(value.at(end - 1)))
            --end;
        value = value.mid(start, end - start);
        if (!key.isEmpty() && !values.contains(key))
            values.insert(key, unescape(value));
    }
    if (!foundEntry)
        return std::nullopt;

    DesktopEntry entry;
    entry.id = id;
    entry.filePath = QFileInfo(filePath).absoluteFilePath();
    entry.type = values.value(QStringLiteral("Type"));
    entry.name = localised(values, QStringLiteral("Name"));
    entry.exec = values.value(QStringLiteral("Exec"));
    entry.startupWMClass = values.value(QStringLiteral("StartupWMClass"));
    entry.icon = values.value(QStringLiteral("Icon"));
    entry.hidden = isTrue(values.value(QStringLiteral("Hidden")));
    entry.noDisplay = isTrue(values.value(QStringLiteral("NoDisplay")));
    entry.values = std::move(values);
    return entry;
}

std::optional<DesktopEntry> parsePath(const QString &path, const QString &id)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > maximumEntrySize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseContents(file.read(maximumEntrySize), path, id);
}

bool isApplication(const DesktopEntry &entry)
{
    return entry.type == u"Application" && !entry.hidden;
}

// The .desktop files of one folder with their ids, in id order.
QList<std::pair<QString, QString>> scanFolder(const QString &dir)
{
    QList<std::pair<QString, QString>> found;
    const QString prefix = dir + u'/';
    QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(prefix))
            found.append({idFromRelativePath(path.mid(prefix.size())), path});
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The file of an id inside one folder; a '-' of the id may stand for a subfolder.
std::optional<QString> resolveInFolder(const QString &dir, const QString &rest)
{
    const QString direct = dir + u'/' + rest + desktopSuffix;
    if (QFileInfo(direct).isFile())
        return direct;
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
        if (arg.size() == 2 && arg.at(0) == u'%' && arg.at(1) != u'%')
            continue;
        resolved.append(arg.replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    return resolved;
}

// The program an Exec line starts, as a base name: "env" and its VAR=value
// settings skipped.
QString execProgramName(const QString &exec)
{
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
    return {};
}

bool sameText(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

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

    QStringList dirs{QDir::cleanPath(home + QStringLiteral("/applications"))};
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are invalid in the variable and must be ignored.
        if (!QDir::isAbsolutePath(dir))
            continue;
        const QString applications = QDir::cleanPath(dir + QStringLiteral("/applications"));
        if (!dirs.contains(applications))
            dirs.append(applications);
    }
    return dirs;
}

QList<DesktopEntry> DesktopEntries::all()
{
    QList<DesktopEntry> entries;
    QSet<QString> claimed;
    for (const QString &dir : applicationDirs()) {
        for (const auto &[id, path] : scanFolder(dir)) {
            if (claimed.contains(id))
                continue;
            auto entry = parsePath(path, id);
            if (!entry)
                continue;
            // A Hidden entry still claims its id: it masks the ones further down.
            claimed.insert(id);
            if (isApplication(*entry))
                entries.append(std::move(*entry));
        }
    }
    return entries;
}

std::optional<DesktopEntry> DesktopEntries::byId(const QString &id)
{
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.'))
        return std::nullopt;
    for (const QString &dir : applicationDirs()) {
        const auto path = resolveInFolder(dir, id);
        if (!path)
            continue;
        auto entry = parsePath(*path, id);
        if (!entry)
            continue;
        if (!isApplication(*entry))
            return std::nullopt;
        return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::forWindow(const QString &gtkApplicationId, const QString &wmInstance,
                                                      const QString &wmClass, const QString &executableBaseName)
{
    // A GTK application names its entry outright; the WM_CLASS guesses come after.
    if (!gtkApplicationId.isEmpty()) {
        if (auto entry = byId(gtkApplicationId))
            return entry;
    }
    const QList<DesktopEntry> entries = all();
    for (const DesktopEntry &entry : entries) {
        if (sameText(entry.startupWMClass, wmClass))
            return entry;
    }
    for (const DesktopEntry &entry : entries) {
        if (sameText(wmClass, entry.id) || sameText(wmInstance, entry.id))
            return entry;
    }
    for (const DesktopEntry &entry : entries) {
        const QString program = execProgramName(entry.exec);
        if (program.isEmpty())
            continue;
        if (program == executableBaseName || program == wmInstance)
            return entry;
    }
    return std::nullopt;
}

std::optional<ApplicationBundle> DesktopEntries::bundleForUrl(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    if (!url.host().isEmpty() && url.host() != u"localhost")
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (!QDir::isAbsolutePath(path) || !path.endsWith(desktopSuffix))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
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
