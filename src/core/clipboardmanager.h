#pragma once

#include "core/clipboardmanaging.h"
#include "core/pasteservices.h"
#include "vocabulary/clipboarditem.h"
#include "vocabulary/result.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <memory>

class BundleProviding;
class ContextProvider;
class ModelContext;
class Notifications;
class Pasteboard;
class PasteboardRegistry;
class PermissionsManaging;
class Settings;

// Watches the pasteboard and turns every new content that passes the ignore
// rules into a history entry, published with the stored entries it replaces.
// newItem and duplicateItem are emitted inside the poll; subscribers connect
// them queued, so they arrive replaced-first, new-last on a later turn.
//
// The poll sleeps while nothing changes: the pasteboard's change notice arms it,
// at once after a quiet spell and otherwise one interval after the last poll, and
// it keeps ticking every interval while the ticks find changes. The pasteboard
// is told the ignore rules (and incognito mode) as a read filter, so that it never
// reads the bytes of a copy these rules drop.
class ClipboardManager : public QObject, public ClipboardManaging
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 150;

    ClipboardManager(PermissionsManaging &permissionsManager, BundleProviding &bundleProvider,
                     ContextProvider &contextProvider, Pasteboard &pasteboard, PasteboardRegistry &pasteboards,
                     Settings &settings, Notifications &notifications, const PasteServices &pasteServices,
                     const QStringList &arguments, QObject *parent = nullptr);
    ~ClipboardManager() override;

    void startListening();
    bool isListening() const { return m_listening; }

    // One poll of the pasteboard.
    void checkForChanges();

    Status addItem(const ClipboardItemPtr &item, qint64 changeCount);
    Result<ClipboardItemPtr> findDuplicate(const ClipboardItem &item);
    Result<ClipboardItemPtr> findModifiedItem(const ClipboardItem &item);
    bool shouldIgnore(const QStringList &types) const;

    Pasteboard &pasteboard() override { return m_pasteboard; }
    void copyToPasteboard(const ClipboardItemPtr &item, bool plain) override;
    void paste() override;
    // Sends the paste keystroke (Command-V in the current layout) once the target is ready.
    void postPasteKeystroke();

    static bool isUITesting(const QStringList &arguments);

signals:
    void newItem(ClipboardItemPtr item);
    void duplicateItem(ClipboardItemPtr item);

private:
    void collectItemData(int item, const QStringList &types, ItemData &map);
    // Whether a change with these types ends the poll before any bytes are read.
    bool endsBeforeReading(const QStringList &types) const;
    void schedulePoll();
    void tick();

    PermissionsManaging &m_permissionsManager;
    ModelContext &m_context;
    BundleProviding &m_bundleProvider;
    Pasteboard &m_pasteboard;
    Settings &m_settings;
    Notifications &m_notifications;
    PasteServices m_pasteServices;
    qint64 m_changeCount = 0;
    bool m_listening = false;
    QTimer *m_listenTimer = nullptr; // single-shot, armed by changes
    QElapsedTimer m_lastPoll;
    QHash<qint64, QUuid> m_itemLog;
};
