#pragma once

#include "platform/keycodemapping.h"

#include <QByteArray>

// The key that types a character in the current X keyboard layout, answered as
// a virtual key code: v on a US layout is X keycode 55, position 9; on Dvorak
// it is keycode 60, the period position 47. Each call reads the keymap afresh.
class XkbKeyCodeMapper : public KeyCodeMapping
{
public:
    // An empty display name answers none for every character.
    explicit XkbKeyCodeMapper(QByteArray displayName);

    std::optional<quint16> keyCodeForCharacter(QChar character) override;

private:
    QByteArray m_displayName;
};
