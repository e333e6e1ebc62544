#pragma once

#include "platform/keycodemapping.h"

#include <QHash>

// A scripted layout: the key codes of the characters it was told about, none for the rest.
class MemoryKeyCodeMapper : public KeyCodeMapping
{
public:
    std::optional<quint16> keyCodeForCharacter(QChar character) override;

    void setKeyCode(QChar character, std::optional<quint16> keyCode);

private:
    QHash<QChar, quint16> m_codes;
};
