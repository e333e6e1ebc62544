#include "core/clipboardmanager.h"

#include "core/bundleproviding.h"
#include "core/contextprovider.h"
#include "core/diagnostics.h"
#include "core/notifications.h"
#include "core/pasteboardtype.h"
#include "core/permissionsmanaging.h"
#include "core/settings.h"
#include "platform/modelcontext.h"
#include "platform/pasteboard.h"

#include <algorithm>

namespace {

Pasteboard &choosePasteboard(Pasteboard &general, PasteboardRegistry &pasteboards, const QStringList &arguments)
{
    return ClipboardManager::isUITesting(arguments) ? pasteboards.named(QStringLiteral("ui-testing")) : general;
}

bool holdsBytes(const ItemData &map)
{
    return std::any_of(map.cbegin(), map.cend(), [](const Representation &r) { return r.bytes && !r.bytes->isEmpty(); });
}

} // namespace

ClipboardManager::ClipboardManager(PermissionsManaging &permissionsManager, BundleProviding &bundleProvider,
                                   ContextProvider &contextProvider, Pasteboard &pasteboard,
                                   PasteboardRegistry &pasteboards, Settings &settings, Notifications &notifications,
                                   const PasteServices &pasteServices, const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_permissionsManager(permissionsManager)
    , m_context(contextProvider.context())
    , m_bundleProvider(bundleProvider)
    , m_pasteboard(choosePasteboard(pasteboard, pasteboards, arguments))
    , m_settings(settings)
    , m_notifications(notifications)
    , m_pasteServices(pasteServices)
    , m_changeCount(m_pasteboard.changeCount()) // what is there at start is never recorded
{
}

ClipboardManager::~ClipboardManager() = default;

bool ClipboardManager::isUITesting(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("enable-ui-testing"));
}

void ClipboardManager::startListening()
{
    if (m_listening)
        diagnostics::fatalError(QStringLiteral("startListening may only be called once"));
    m_listenTimer = std::make_unique<QTimer>();
    m_listenTimer->setInterval(pollIntervalMs);
    connect(m_listenTimer.get(), &QTimer::timeout, this, &ClipboardManager::checkForChanges);
    m_listenTimer->start();
    m_listening = true;
}

void ClipboardManager::checkForChanges()
{
    // The count is read once: a copy made while this poll reads is examined by the next one.
    const qint64 current = m_pasteboard.changeCount();
    if (current == m_changeCount)
        return;
    m_changeCount = current; // every exit below leaves this change handled

    if (m_settings.get(SettingsKeys::isIncognitoMode))
        return;
    if (shouldIgnore(m_pasteboard.types()))
        return;

    ItemData map;
    const int items = m_pasteboard.itemCount();
    for (int i = 0; i < items; ++i) {
        const QStringList types = m_pasteboard.itemTypes(i);
        if (types.contains(PasteboardType::string)) {
            const std::optional<QString> text = m_pasteboard.stringForType(i, PasteboardType::string);
            if (!text || text->trimmed().isEmpty())
                continue;
        }
        collectItemData(i, types, map);
    }
    if (map.isEmpty() || !holdsBytes(map))
        return;

    const FrontmostApplication frontmost = m_bundleProvider.frontmostApplication();
    if (frontmost.bundleIdentifier) {
        const QList<SystemApp> ignored = m_settings.get(SettingsKeys::ignoredApps);
        const bool isIgnored = std::any_of(ignored.cbegin(), ignored.cend(), [&](const SystemApp &app) {
            return app.bundleIdentifier == *frontmost.bundleIdentifier;
        });
        if (isIgnored) {
            diagnostics::line(QStringLiteral("ignoring clip from ignored app ") + *frontmost.bundleIdentifier);
            return;
        }
    }

    auto item = std::make_shared<ClipboardItem>(std::move(map), frontmost.bundleIdentifier, frontmost.bundleURL,
                                                QDateTime::currentDateTimeUtc());
    if (const Status status = addItem(item, current); !status)
        diagnostics::line(QStringLiteral("could not add new item: ") + status.error());
}

bool ClipboardManager::shouldIgnore(const QStringList &types) const
{
    const auto anyIn = [&types](const QSet<QString> &set) {
        return std::any_of(types.cbegin(), types.cend(), [&set](const QString &type) { return set.contains(type); });
    };
    if (!anyIn(PasteboardType::supportedTypes()))
        return true;
    if (anyIn(PasteboardType::transientTypes()))
        return true;
    if (m_settings.get(SettingsKeys::ignoreSensitiveData) && anyIn(PasteboardType::sensitiveTypes()))
        return true;
    if (m_settings.get(SettingsKeys::ignoreImages) && anyIn(PasteboardType::imageTypes()))
        return true;
    return false;
}

void ClipboardManager::collectItemData(int item, const QStringList &types, ItemData &map)
{
    for (const QString &type : types) {
        Representation representation{type, m_pasteboard.dataForType(item, type)};
        const auto existing = std::find_if(map.begin(), map.end(), [&](const Representation &r) { return r.type == type; });
        if (existing != map.end())
            *existing = std::move(representation);
        else
            map.append(std::move(representation));
    }
}

Status ClipboardManager::addItem(const ClipboardItemPtr &item, qint64 changeCount)
{
    // Both lookups run before anything is sent: a failing store must not get a
    // predecessor deleted without its successor being stored.
    const Result<ClipboardItemPtr> duplicate = findDuplicate(*item);
    if (!duplicate)
        return Status::failure(duplicate.error());
    const Result<ClipboardItemPtr> modified = findModifiedItem(*item);
    if (!modified)
        return Status::failure(modified.error());

    const ClipboardItemPtr &d = duplicate.value();
    const ClipboardItemPtr &m = modified.value();
    if (d) {
        item->update(*d, true);
        emit duplicateItem(d);
    }
    // The same stored entry found both ways is replaced once, its count taken once.
    if (m && !(d && d->id() == m->id())) {
        item->update(*m, false);
        emit duplicateItem(m);
    }
    emit newItem(item);
    m_itemLog.insert(changeCount, item->id());
    if (!m)
        emit m_notifications.itemCopied();
    return {};
}

Result<ClipboardItemPtr> ClipboardManager::findDuplicate(const ClipboardItem &item)
{
    Result<ClipboardItemPtr> candidate = m_context.fetchByHashedData(item.hashedData());
    if (!candidate || !candidate.value())
        return candidate;
    return *candidate.value() == item ? candidate : Result<ClipboardItemPtr>(ClipboardItemPtr());
}

Result<ClipboardItemPtr> ClipboardManager::findModifiedItem(const ClipboardItem &item)
{
    const std::optional<qint64> marker = item.modifiedMarkerValue();
    if (!marker)
        return ClipboardItemPtr();
    const auto logged = m_itemLog.constFind(*marker);
    if (logged == m_itemLog.cend())
        return ClipboardItemPtr();
    return m_context.fetchById(logged.value());
}

void ClipboardManager::copyToPasteboard(const ClipboardItemPtr &, bool)
{
}

void ClipboardManager::paste()
{
}
