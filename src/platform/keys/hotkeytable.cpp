#include "platform/keys/hotkeytable.h"

#include "platform/settingsbackend.h"
#include "vocabulary/diagnostics.h"

#include <algorithm>

namespace {

constexpr uint32_t knownModifiers =
    HotKeyNames::commandMask | HotKeyNames::optionMask | HotKeyNames::controlMask | HotKeyNames::shiftMask;

// F1 to F20 of the ANSI keyboard.
constexpr int functionKeyCodes[] = {0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D,
                                    0x67, 0x6F, 0x69, 0x6B, 0x71, 0x6A, 0x40, 0x4F, 0x50, 0x5A};

bool isFunctionKey(int keyCode)
{
    return std::find(std::begin(functionKeyCodes), std::end(functionKeyCodes), keyCode) != std::end(functionKeyCodes);
}

} // namespace

HotKeyTable::HotKeyTable(SettingsBackend &store, QObject *parent) : QObject(parent), m_store(store)
{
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
    diagnostics::fatalError(QStringLiteral("unknown hot key name: ") + name);
}

QString HotKeyTable::storedForm(Shortcut shortcut)
{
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
    const uint modifiers = mask.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? mask.mid(2).toUInt(&maskOk, 16)
                                                                                      : mask.toUInt(&maskOk, 10);
    if (!keyOk || !maskOk)
        return std::nullopt;
    const Shortcut shortcut{keyCode, modifiers};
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
    return (shortcut.modifiers & chordModifiers) != 0 || isFunctionKey(shortcut.keyCode);
}

HotKeyTable::Shortcut HotKeyTable::shortcut(const QString &name) const
{
    const Entry &e = entry(name);
    const std::optional<QVariant> stored = m_store.value(e.name);
    if (!stored)
        return e.defaultShortcut;
    if (const std::optional<Shortcut> recorded = fromStoredForm(*stored))
        return *recorded;
    if (!m_reportedUnreadable.contains(e.name)) {
        m_reportedUnreadable.insert(e.name);
        diagnostics::line(QStringLiteral("hot key ") + e.name
                          + QStringLiteral(": the recorded shortcut cannot be read; the default is used"));
    }
    return e.defaultShortcut;
}

Status HotKeyTable::setShortcut(const QString &name, Shortcut shortcut)
{
    Entry &e = entry(name);
    if (!isUsable(shortcut))
        return Status::failure(QStringLiteral("not a usable global shortcut: ") + storedForm(shortcut));
    m_store.setValue(e.name, storedForm(shortcut));
    m_reportedUnreadable.remove(e.name);
    emit changed();
    return {};
}

void HotKeyTable::reset(const QString &name)
{
    Entry &e = entry(name);
    m_store.remove(e.name);
    m_reportedUnreadable.remove(e.name);
    emit changed();
}

void HotKeyTable::addHandler(const QString &name, QObject *context, std::function<void()> handler)
{
    Entry &e = entry(name);
    if (!context || !handler)
        diagnostics::fatalError(QStringLiteral("a hot-key handler needs a context object and a function: ") + name);
    connect(context, &QObject::destroyed, this, &HotKeyTable::contextDestroyed, Qt::UniqueConnection);
    e.handlers.push_back({context, std::move(handler)});
    emit changed();
}

void HotKeyTable::setEnabled(const QString &name, bool enabled)
{
    Entry &e = entry(name);
    if (e.enabled == enabled)
        return;
    e.enabled = enabled;
    emit changed();
}

bool HotKeyTable::isEnabled(const QString &name) const
{
    return entry(name).enabled;
}

bool HotKeyTable::isLive(const QString &name) const
{
    const Entry &e = entry(name);
    return e.enabled && std::any_of(e.handlers.begin(), e.handlers.end(), [](const Handler &h) { return !h.context.isNull(); });
}

QList<HotKeyTable::Handler> HotKeyTable::liveHandlers(const QString &name) const
{
    const Entry &e = entry(name);
    QList<Handler> result;
    if (!e.enabled)
        return result;
    for (const Handler &h : e.handlers) {
        if (!h.context.isNull())
            result.append(h);
    }
    return result;
}

HotKeyTable::Entry &HotKeyTable::entry(const QString &name)
{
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

void HotKeyTable::contextDestroyed(QObject *context)
{
    // The guard may already read null while the object is being destroyed.
    bool removed = false;
    for (Entry &e : m_entries) {
        const auto dead = [context](const Handler &h) { return h.context.isNull() || h.context.data() == context; };
        const auto from = std::remove_if(e.handlers.begin(), e.handlers.end(), dead);
        removed = removed || from != e.handlers.end();
        e.handlers.erase(from, e.handlers.end());
    }
    if (removed)
        emit changed();
}
