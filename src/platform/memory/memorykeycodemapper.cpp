/*
 * Keeps the scripted character-to-key-code pairs in a hash; setting none for a character erases
 * it, so later lookups of it answer none.
 */
#include "platform/memory/memorykeycodemapper.h"

std::optional<quint16> MemoryKeyCodeMapper::keyCodeForCharacter(QChar character)
{
    const auto it = m_codes.constFind(character);
    if (it == m_codes.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryKeyCodeMapper::setKeyCode(QChar character, std::optional<quint16> keyCode)
{
    if (keyCode)
        m_codes.insert(character, *keyCode);
    else
        m_codes.remove(character);
}
