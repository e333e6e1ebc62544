/*
 * Holds the table behind the global shortcuts. Each known name, activate first and then the
 * quick-paste names, has one entry with its default, an enabled flag and its handlers; the
 * recorded shortcuts live in the settings store under the name. Reads parse the stored text
 * "keyCode:0xmask", where an empty text means none, and anything else falls back to the default.
 * Writes check usability and clashes with other names before they store; reset settles all the
 * names together. Changes to shortcuts, enabled flags, suspension or handlers emit changed.
 */
#include "platform/keys/hotkeytable.h"

#include "platform/settingsbackend.h"
#include "vocabulary/diagnostics.h"

#include <QHash>

#include <algorithm>

namespace {

// The only modifier bits a usable shortcut may carry.
constexpr uint32_t knownModifiers =
    HotKeyNames::commandMask | HotKeyNames::optionMask | HotKeyNames::controlMask | HotKeyNames::shiftMask;

// F1 to F20 of the ANSI keyboard.
constexpr int functionKeyCodes[] = {0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D,
                                    0x67, 0x6F, 0x69, 0x6B, 0x71, 0x6A, 0x40, 0x4F, 0x50, 0x5A};

bool isFunctionKey(int keyCode)
{
    return std::find(std::begin(functionKeyCodes), std::end(functionKeyCodes), keyCode) != std::end(functionKeyCodes);
}

// The explicit none: an empty text (INI files write it as "name=").
bool isNoneForm(const QVariant &stored)
{
    const int type = stored.metaType().id();
    return (type == QMetaType::QString || type == QMetaType::QByteArray) && stored.toString().trimmed().isEmpty();
}

} // namespace

HotKeyTable::HotKeyTable(SettingsBackend &store, QObject *parent) : QObject(parent), m_store(store)
{
    // Entries follow the same order as names(): enabled, with no handlers. holderOf scans them in
    // this order.
    m_entries.push_back({QString::fromLatin1(HotKeyNames::activate.name), HotKeyNames::activate.defaultShortcut, true, {}});
    for (const HotKeyNames::Name &name : HotKeyNames::quickPasteNames)
        m_entries.push_back({QString::fromLatin1(name.name), name.defaultShortcut, true, {}});
}

QStringList HotKeyTable::names()
{
    QStringList result{QString::fromLatin1(HotKeyNames::activate.name)};
    for (const HotKeyNames::Name &name : HotKeyNames::quickPasteNames)
        result.append(QString::fromLatin1(name.name));
    return result;
}

HotKeyTable::Shortcut HotKeyTable::defaultShortcut(const QString &name)
{
    if (name == QLatin1String(HotKeyNames::activate.name))
        return HotKeyNames::activate.defaultShortcut;
    for (const HotKeyNames::Name &known : HotKeyNames::quickPasteNames) {
        if (name == QLatin1String(known.name))
            return known.defaultShortcut;
    }
    // An unknown name is treated as fatal and gets no default.
    diagnostics::fatalError(QStringLiteral("unknown hot key name: ") + name);
}

QString HotKeyTable::storedForm(Shortcut shortcut)
{
    // For example, key code 9 with Command gives "9:0x100000".
    return QString::number(shortcut.keyCode) + QLatin1String(":0x") + QString::number(shortcut.modifiers, 16);
}

std::optional<HotKeyTable::Shortcut> HotKeyTable::fromStoredForm(const QVariant &stored)
{
    const QStringList parts = stored.toString().trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool keyOk = false;
    const int keyCode = parts[0].trimmed().toInt(&keyOk, 10);
    const QString mask = parts[1].trimmed();
    bool maskOk = false;
    // The mask may be hex with 0x or plain decimal, so "9:1048576" reads the same as "9:0x100000".
    const uint modifiers = mask.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? mask.mid(2).toUInt(&maskOk, 16)
                                                                                      : mask.toUInt(&maskOk, 10);
    if (!keyOk || !maskOk)
        return std::nullopt;
    const Shortcut shortcut{keyCode, modifiers};
    // A value that parses but is unusable counts as unreadable, and the caller falls back to the
    // default.
    if (!isUsable(shortcut))
        return std::nullopt;
    return shortcut;
}

bool HotKeyTable::isUsable(Shortcut shortcut)
{
    if (shortcut.keyCode < 0 || shortcut.keyCode > 127)
        return false;
    if (shortcut.modifiers & ~knownModifiers)
        return false;
    constexpr uint32_t chordModifiers = HotKeyNames::commandMask | HotKeyNames::optionMask | HotKeyNames::controlMask;
    // A chord modifier is required unless the key is a function key: Shift+V is refused, but
    // Shift+F5 (0x60) is accepted.
    return (shortcut.modifiers & chordModifiers) != 0 || isFunctionKey(shortcut.keyCode);
}

QString HotKeyTable::describeModifiers(uint32_t modifiers)
{
    // The text always follows the order Super, Ctrl, Alt, Shift, whatever the bits.
    QString text;
    if (modifiers & HotKeyNames::commandMask)
        text += QLatin1String("Super+");
    if (modifiers & HotKeyNames::controlMask)
        text += QLatin1String("Ctrl+");
    if (modifiers & HotKeyNames::optionMask)
        text += QLatin1String("Alt+");
    if (modifiers & HotKeyNames::shiftMask)
        text += QLatin1String("Shift+");
    return text;
}

QString HotKeyTable::describe(Shortcut shortcut, const QString &keyLabel)
{
    // Without a label, the number shows instead, for example "Ctrl+key code 9".
    return describeModifiers(shortcut.modifiers)
           + (keyLabel.isEmpty() ? QStringLiteral("key code %1").arg(shortcut.keyCode) : keyLabel);
}

std::optional<HotKeyTable::Shortcut> HotKeyTable::shortcut(const QString &name) const
{
    const Entry &e = entry(name);
    const std::optional<QVariant> stored = m_store.value(e.name);
    // Nothing stored gives the default, an empty text gives none, and a readable value gives
    // itself.
    if (!stored)
        return e.defaultShortcut;
    if (isNoneForm(*stored))
        return std::nullopt;
    if (const std::optional<Shortcut> recorded = fromStoredForm(*stored))
        return *recorded;
    // An unreadable value is reported once per name, until setShortcut or reset clears the mark.
    if (!m_reportedUnreadable.contains(e.name)) {
        m_reportedUnreadable.insert(e.name);
        diagnostics::line(QStringLiteral("hot key ") + e.name
                          + QStringLiteral(": the recorded shortcut cannot be read; the default is used"));
    }
    return e.defaultShortcut;
}

HotKeyTable::Change HotKeyTable::check(const QString &name, std::optional<Shortcut> shortcut) const
{
    // Called only for its fatal check on an unknown name.
    entry(name);
    // Recording none never clashes with another name.
    if (!shortcut)
        return {};
    if (!isUsable(*shortcut))
        return {Change::Outcome::unusable, {}, QStringLiteral("not a usable global shortcut: ") + storedForm(*shortcut)};
    // Compares against the shortcuts the other names actually have, defaults and disabled names
    // included.
    if (const std::optional<QString> holder = holderOf(*shortcut, name))
        return {Change::Outcome::heldByName, *holder,
                QStringLiteral("%1 already has the shortcut %2").arg(*holder, storedForm(*shortcut))};
    return {};
}

HotKeyTable::Change HotKeyTable::setShortcut(const QString &name, std::optional<Shortcut> shortcut)
{
    const Change change = check(name, shortcut);
    if (!change.ok())
        return change;
    Entry &e = entry(name);
    // None is stored as an empty text, which isNoneForm reads back as none.
    m_store.setValue(e.name, shortcut ? storedForm(*shortcut) : QStringLiteral(""));
    m_reportedUnreadable.remove(e.name);
    emit changed();
    return change;
}

// The end state decides, not each name on its own: a swap (quickPaste1 on E,
// quickPaste2 on X) resets cleanly, and only a name outside the reset, or one
// blocked itself, can block another.
QList<HotKeyTable::Blocked> HotKeyTable::reset(const QStringList &names)
{
    // Checks every name first, so an unknown one fails before anything is written.
    for (const QString &name : names)
        entry(name);
    // The shortcut each name would have after the reset: the default for names in the reset, the
    // current one for the rest.
    QHash<QString, std::optional<Shortcut>> end;
    for (const QString &name : HotKeyTable::names())
        end.insert(name, names.contains(name) ? std::optional<Shortcut>(defaultShortcut(name)) : shortcut(name));

    QHash<QString, QString> blocked; // name → holder
    // Repeats until nothing new is blocked. A blocked name keeps its current shortcut, and that
    // can clash with another name in the reset. For example, if A outside the reset has B's
    // default, B is blocked and keeps its shortcut; if C's default is that shortcut, a later pass
    // blocks C because of B.
    for (bool grew = true; grew;) {
        grew = false;
        for (const QString &name : names) {
            if (blocked.contains(name))
                continue;
            for (const QString &other : HotKeyTable::names()) {
                // Only a name whose shortcut stays as it is can block another.
                const bool keeps = !names.contains(other) || blocked.contains(other);
                if (other == name || !keeps || end.value(other) != end.value(name))
                    continue;
                blocked.insert(name, other);
                // The blocked name's end state becomes its current shortcut, so later passes
                // compare against that.
                end.insert(name, shortcut(name));
                grew = true;
                break;
            }
        }
    }

    QList<Blocked> result;
    for (const QString &name : names) {
        if (blocked.contains(name)) {
            // A name listed twice in the reset is returned once.
            if (!std::any_of(result.cbegin(), result.cend(), [&](const Blocked &b) { return b.name == name; }))
                result.append({name, blocked.value(name)});
            continue;
        }
        // Removing the stored value makes shortcut() give the default again.
        m_store.remove(name);
        m_reportedUnreadable.remove(name);
    }
    // Emitted even when every name was blocked.
    emit changed();
    return result;
}

void HotKeyTable::addHandler(const QString &name, QObject *context, std::function<void()> handler)
{
    Entry &e = entry(name);
    if (!context || !handler)
        diagnostics::fatalError(QStringLiteral("a hot-key handler needs a context object and a function: ") + name);
    // UniqueConnection keeps one connection per context, however many handlers it has.
    connect(context, &QObject::destroyed, this, &HotKeyTable::contextDestroyed, Qt::UniqueConnection);
    e.handlers.push_back({context, std::move(handler)});
    emit changed();
}

void HotKeyTable::setEnabled(const QString &name, bool enabled)
{
    Entry &e = entry(name);
    // Setting the same value again emits nothing.
    if (e.enabled == enabled)
        return;
    e.enabled = enabled;
    emit changed();
}

bool HotKeyTable::isEnabled(const QString &name) const
{
    return entry(name).enabled;
}

void HotKeyTable::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    emit changed();
}

bool HotKeyTable::isWanted(const QString &name) const
{
    const Entry &e = entry(name);
    // Ignores suspension; isLive adds it.
    return e.enabled && std::any_of(e.handlers.begin(), e.handlers.end(), [](const Handler &h) { return !h.context.isNull(); });
}

bool HotKeyTable::isLive(const QString &name) const
{
    return !m_suspended && isWanted(name);
}

QList<HotKeyTable::Handler> HotKeyTable::liveHandlers(const QString &name) const
{
    const Entry &e = entry(name);
    QList<Handler> result;
    // When the name is disabled or the table suspended, no handler is returned.
    if (!e.enabled || m_suspended)
        return result;
    for (const Handler &h : e.handlers) {
        if (!h.context.isNull())
            result.append(h);
    }
    return result;
}

HotKeyTable::Entry &HotKeyTable::entry(const QString &name)
{
    // The non-const lookup reuses the const one, including its fatal check.
    return const_cast<Entry &>(std::as_const(*this).entry(name));
}

const HotKeyTable::Entry &HotKeyTable::entry(const QString &name) const
{
    for (const Entry &e : m_entries) {
        if (e.name == name)
            return e;
    }
    diagnostics::fatalError(QStringLiteral("unknown hot key name: ") + name);
}

std::optional<QString> HotKeyTable::holderOf(Shortcut shortcut, const QString &except) const
{
    for (const Entry &e : m_entries) {
        // Uses each name's effective shortcut; the first match in table order is the holder.
        if (e.name != except && this->shortcut(e.name) == shortcut)
            return e.name;
    }
    return std::nullopt;
}

void HotKeyTable::contextDestroyed(QObject *context)
{
    // The guard may already read null while the object is being destroyed.
    bool removed = false;
    for (Entry &e : m_entries) {
        // Drops this context's handlers and any whose guard is already null.
        const auto dead = [context](const Handler &h) { return h.context.isNull() || h.context.data() == context; };
        const auto from = std::remove_if(e.handlers.begin(), e.handlers.end(), dead);
        removed = removed || from != e.handlers.end();
        e.handlers.erase(from, e.handlers.end());
    }
    if (removed)
        emit changed();
}
