#pragma once

#include "vocabulary/clipboarditem.h"
#include "vocabulary/result.h"

#include <QList>
#include <QUuid>
#include <functional>

// The persistent store of history entries and its one main-thread context.
// Changes are written through: a fetch always sees every insert and delete made
// before it, and each change is committed before control returns to the caller,
// except a storeNew, which says when it is committed. A fetch of an entry that is
// alive in memory returns that same object.
class ModelContext
{
public:
    virtual ~ModelContext() = default;

    // Fetch limit 1; a null pointer when there is no such entry.
    virtual Result<ClipboardItemPtr> fetchByHashedData(const QString &hashedData) = 0;
    virtual Result<ClipboardItemPtr> fetchById(const QUuid &id) = 0;
    // Every entry, newest first (creation date descending, later inserts first on ties).
    virtual Result<QList<ClipboardItemPtr>> fetchAll() = 0;

    virtual Status insert(const ClipboardItemPtr &item) = 0;
    // Writes the entry's changed fields (paste count) to its existing row; never re-creates it.
    virtual Status update(const ClipboardItemPtr &item) = 0;
    virtual Status remove(const ClipboardItemPtr &item) = 0;
    // Deletes the stored entries a new one replaces and stores the new one in one
    // commit: either all of it happens or nothing does, so a re-copy cannot lose the entry.
    virtual Status replace(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item) = 0;
    virtual Status removeAll() = 0;
    // What replace does (insert, when nothing is replaced), without making the caller
    // wait for the write: `done` gets the outcome on the caller's thread once it is
    // committed (on a later turn; here at once). Every other call sees it as made.
    using StoreDone = std::function<void(const Status &)>;
    virtual void storeNew(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item, StoreDone done)
    {
        done(replaced.isEmpty() ? insert(item) : replace(replaced, item));
    }
    virtual Status save() = 0;
};
