#pragma once

#include "vocabulary/clipboarditem.h"
#include "vocabulary/result.h"

#include <QByteArray>

// The byte form of an entry's representations as the store keeps them in one blob.
// The layout is described at encode().
class ItemDataCodec
{
public:
    static constexpr quint8 currentVersion = 1;

    static QByteArray encode(const ItemData &data);
    // Fails with a short description (never any of the content) on a blob that
    // is not exactly one well-formed encoding.
    static Result<ItemData> decode(const QByteArray &blob);
};
