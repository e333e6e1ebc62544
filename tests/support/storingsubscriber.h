#pragma once

#include "core/clipboardmanager.h"
#include "platform/modelcontext.h"

#include <QObject>

// Stores what the capture publishes: deletes each replaced entry, inserts each
// new one, delivered on a later turn as the history list receives them.
class StoringSubscriber : public QObject
{
public:
    StoringSubscriber(ClipboardManager &manager, ModelContext &context) : m_context(context)
    {
        connect(&manager, &ClipboardManager::duplicateItem, this,
                [this](const ClipboardItemPtr &item) { m_context.remove(item); }, Qt::QueuedConnection);
        connect(&manager, &ClipboardManager::newItem, this,
                [this](const ClipboardItemPtr &item) { m_context.insert(item); }, Qt::QueuedConnection);
    }

private:
    ModelContext &m_context;
};
