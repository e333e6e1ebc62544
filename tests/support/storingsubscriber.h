#pragma once

#include "core/clipboardmanager.h"
#include "platform/modelcontext.h"

#include <QObject>
#include <functional>

// Stores what the capture publishes: deletes each replaced entry, stores each new
// one as the history list does, delivered on a later turn as the list receives them.
// `written` hears when a new entry's write is over.
class StoringSubscriber : public QObject
{
public:
    StoringSubscriber(ClipboardManager &manager, ModelContext &context) : m_context(context)
    {
        connect(&manager, &ClipboardManager::duplicateItem, this,
                [this](const ClipboardItemPtr &item) { m_context.remove(item); }, Qt::QueuedConnection);
        connect(&manager, &ClipboardManager::newItem, this, [this](const ClipboardItemPtr &item) {
            m_context.storeNew({}, item, [this, item](const Status &) {
                if (written)
                    written(item);
            });
        }, Qt::QueuedConnection);
    }

    std::function<void(const ClipboardItemPtr &)> written;

private:
    ModelContext &m_context;
};
