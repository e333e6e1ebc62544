#pragma once

#include "vocabulary/clipboarditem.h"

#include <QMetaObject>
#include <QObject>
#include <functional>

// The two streams the history list follows: entries newly captured and stored
// entries they replace. Taken from the clipboard manager (or, in tests, from any
// object with the same two signals). Both are delivered queued, in emission order,
// so a replaced entry published before its replacement is removed before that
// one is inserted.
class ClipboardItemPublisher
{
public:
    using Receiver = std::function<void(const ClipboardItemPtr &)>;

    template <typename Source>
    static ClipboardItemPublisher of(Source &source)
    {
        ClipboardItemPublisher publisher;
        publisher.m_sender = &source;
        publisher.m_newItem = [&source](QObject *context, Receiver receiver) {
            return QObject::connect(&source, &Source::newItem, context, std::move(receiver), Qt::QueuedConnection);
        };
        publisher.m_duplicateItem = [&source](QObject *context, Receiver receiver) {
            return QObject::connect(&source, &Source::duplicateItem, context, std::move(receiver),
                                    Qt::QueuedConnection);
        };
        return publisher;
    }

    // The connection ends with `context`.
    QMetaObject::Connection onNewItem(QObject *context, Receiver receiver) const
    {
        return m_newItem(context, std::move(receiver));
    }
    QMetaObject::Connection onDuplicateItem(QObject *context, Receiver receiver) const
    {
        return m_duplicateItem(context, std::move(receiver));
    }
    // The emitting object, to learn when the streams end.
    QObject *sender() const { return m_sender; }

private:
    ClipboardItemPublisher() = default;

    QObject *m_sender = nullptr;
    std::function<QMetaObject::Connection(QObject *, Receiver)> m_newItem;
    std::function<QMetaObject::Connection(QObject *, Receiver)> m_duplicateItem;
};
