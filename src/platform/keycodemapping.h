#pragma once

#include <QChar>
#include <QtGlobal>
#include <optional>

// Which key types a character in the current keyboard layout, as a virtual
// key code (a position on the ANSI keyboard: 9 is the V position). None when
// no key of the layout types it.
class KeyCodeMapping
{
public:
    virtual ~KeyCodeMapping() = default;
    virtual std::optional<quint16> keyCodeForCharacter(QChar character) = 0;
};
