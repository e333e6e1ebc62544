#pragma once

#include "vocabulary/clipboarditem.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <optional>

// The system clipboard, in the program's vocabulary of type identifiers.
// A change count grows with every change of content; reading it is free, and
// `changed` says that it grew, so nobody needs to look while nothing happens.
// Implementations: X11Pasteboard (the X11 clipboard, read beside the GUI) and
// MemoryPasteboard (in-process; tests and the private "ui-testing" board).
class Pasteboard : public QObject
{
    Q_OBJECT
public:
    // Decides from a change's types alone that none of its bytes will be used.
    using ReadFilter = std::function<bool(const QStringList &types)>;

    using QObject::QObject;
    ~Pasteboard() override = default;

    virtual qint64 changeCount() const = 0;

    // Types of the whole pasteboard (every item), in the order offered.
    virtual QStringList types() = 0;

    virtual int itemCount() = 0;
    virtual QStringList itemTypes(int item) = 0;
    // The item's text for a type; none when it cannot be read as text.
    virtual std::optional<QString> stringForType(int item, const QString &type) = 0;
    // The item's bytes for a type; none when they cannot be read.
    virtual std::optional<QByteArray> dataForType(int item, const QString &type) = 0;
    // Whether the item's text for a type is blank (white space and line separators
    // alone, or nothing); none when it cannot be read as text. An implementation may
    // answer without making the whole text at once.
    virtual std::optional<bool> isBlankString(int item, const QString &type)
    {
        const std::optional<QString> text = stringForType(item, type);
        if (!text)
            return std::nullopt;
        return isBlank(*text);
    }
    static bool isBlank(QStringView text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    }

    // Empties the pasteboard (a change).
    virtual void clearContents() = 0;
    // Replaces the content with one item holding these representations, in one change.
    // A representation without bytes is offered with no data.
    virtual void writeItem(const ItemData &representations) = 0;

    // A change the filter turns down keeps its types but offers no bytes: the
    // pasteboard does not read them at all. An empty filter turns nothing down.
    virtual void setReadFilter(ReadFilter filter) = 0;

signals:
    // The change count grew.
    void changed();
};

// Where named, process-private pasteboards come from ("ui-testing").
class PasteboardRegistry
{
public:
    virtual ~PasteboardRegistry() = default;
    virtual Pasteboard &named(const QString &name) = 0;
};
