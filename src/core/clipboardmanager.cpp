#include "core/clipboardmanager.h"

#include "core/bundleproviding.h"
#include "core/contextprovider.h"
#include "core/keyboardlayout.h"
#include "core/notifications.h"
#include "core/permissionsmanaging.h"
#include "core/settings.h"
#include "core/windowhiding.h"
#include "platform/eventposter.h"
#include "platform/keycodemapping.h"
#include "platform/modelcontext.h"
#include "platform/pasteboard.h"
#include "platform/pastetarget.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/keycodes.h"
#include "vocabulary/pasteboardtype.h"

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
    m_pasteboard.setReadFilter([this](const QStringList &types) { return endsBeforeReading(types); });
}

ClipboardManager::~ClipboardManager()
{
    m_pasteboard.setReadFilter({});
}

bool ClipboardManager::isUITesting(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("enable-ui-testing"));
}

void ClipboardManager::startListening()
{
    if (m_listening)
        diagnostics::fatalError(QStringLiteral("startListening may only be called once"));
    m_listenTimer = new QTimer(this);
    m_listenTimer->setObjectName(QStringLiteral("listenTimer"));
    m_listenTimer->setSingleShot(true);
    connect(m_listenTimer, &QTimer::timeout, this, &ClipboardManager::tick);
    connect(&m_pasteboard, &Pasteboard::changed, this, &ClipboardManager::schedulePoll);
    m_listening = true;
    // A change made before listening started is looked at as the first tick would.
    if (m_pasteboard.changeCount() != m_changeCount)
        schedulePoll();
}

void ClipboardManager::schedulePoll()
{
    if (!m_listenTimer || m_listenTimer->isActive())
        return; // the tick armed already sees this change
    // At once after a quiet spell, else one interval after the last poll.
    const qint64 sinceLastPoll = m_lastPoll.isValid() ? m_lastPoll.elapsed() : pollIntervalMs;
    m_listenTimer->start(int(std::clamp<qint64>(pollIntervalMs - sinceLastPoll, 0, pollIntervalMs)));
}

void ClipboardManager::tick()
{
    const qint64 handled = m_changeCount;
    m_lastPoll.start();
    checkForChanges();
    // While changes come, tick on; a tick that finds nothing lets the poll sleep.
    if (m_changeCount != handled)
        m_listenTimer->start(pollIntervalMs);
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
            // Empty once white space and line separators are trimmed from both ends, found
            // without the copy trimming makes (of every character, for a text ending in a newline).
            const std::optional<bool> blank = m_pasteboard.isBlankString(i, PasteboardType::string);
            if (!blank || *blank)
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

bool ClipboardManager::endsBeforeReading(const QStringList &types) const
{
    return m_settings.get(SettingsKeys::isIncognitoMode) || shouldIgnore(types);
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
    // By position of each type already in the map: a copy may offer thousands of types.
    QHash<QString, qsizetype> positions;
    positions.reserve(map.size() + types.size());
    for (qsizetype i = 0; i < map.size(); ++i)
        positions.insert(map.at(i).type, i);
    for (const QString &type : types) {
        Representation representation{type, m_pasteboard.dataForType(item, type)};
        if (const auto existing = positions.constFind(type); existing != positions.cend()) {
            map[*existing] = std::move(representation);
        } else {
            positions.insert(type, map.size());
            map.append(std::move(representation));
        }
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

void ClipboardManager::copyToPasteboard(const ClipboardItemPtr &item, bool plain)
{
    if (!item)
        return;
    // A type offered with zero bytes reads the same as one offered without
    // any, and a target that prefers it pastes nothing: only types with bytes
    // are written. The marker alone is empty on purpose.
    const auto hasBytes = [](const std::optional<QByteArray> &bytes) { return bytes && !bytes->isEmpty(); };
    ItemData written{{PasteboardType::ownMarker, QByteArray("")}};
    const std::optional<QByteArray> plainString = item->dataForType(PasteboardType::string);
    if (plain && hasBytes(plainString)) {
        written.append({PasteboardType::string, *plainString});
    } else {
        for (const Representation &representation : item->data()) {
            if (representation.type != PasteboardType::ownMarker && hasBytes(representation.bytes))
                written.append(representation);
        }
    }
    // One publication: other programs see a single change of owner.
    m_pasteboard.writeItem(written);
}

void ClipboardManager::paste()
{
    if (!m_pasteServices.windowHiding)
        diagnostics::fatalError(QStringLiteral("paste needs a window hider"));
    m_pasteServices.windowHiding->hideAppWindow();

    if (!m_settings.get(SettingsKeys::pasteToApp)) {
        emit m_notifications.pasteSucceeded(this);
        return;
    }
    const bool allowed = m_permissionsManager.isAccessibilityAllowed();
    diagnostics::line(QStringLiteral("isAccessibilityAllowed = ")
                      + (allowed ? QStringLiteral("true") : QStringLiteral("false")));
    // The second answer decides. Both follow-ups run on a later turn, after the
    // caller's own work, and are dropped if this manager is gone by then.
    if (m_permissionsManager.isAccessibilityAllowed()) {
        QTimer::singleShot(0, this, [this] { postPasteKeystroke(); });
        emit m_notifications.pasteSucceeded(this);
    } else {
        QTimer::singleShot(0, this, [this] { m_permissionsManager.requestPermission(); });
    }
}

void ClipboardManager::postPasteKeystroke()
{
    const PasteServices services = m_pasteServices;
    if (!services.keyCodeMapper || !services.layoutSource || !services.eventPoster)
        diagnostics::fatalError(
            QStringLiteral("the paste keystroke needs a key-code mapper, a layout source and an event poster"));

    // The layout is read when the keystroke goes out, so a switch made while
    // the target was being readied counts.
    const auto send = [services] {
        constexpr quint16 keyCodeV = KeyCodes::v;
        constexpr quint64 leftCommandFlags = ModifierMasks::command | ModifierMasks::leftCommandDevice;
        const std::optional<quint16> mapped = services.keyCodeMapper->keyCodeForCharacter(u'v');
        const KeyboardLayout layout(*services.layoutSource);
        const quint16 keyCode = layout.isCommandLayout() || !mapped ? keyCodeV : *mapped;
        services.eventPoster->post({keyCode, true, leftCommandFlags});
        services.eventPoster->post({keyCode, false, leftCommandFlags});
    };
    if (services.pasteTarget)
        services.pasteTarget->whenReady(this, send);
    else
        send();
}
