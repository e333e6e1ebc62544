#pragma once

#include "platform/keyboardlayoutsource.h"

#include <QByteArray>

// The name of the active XKB group ("English (US)", "English (Dvorak)"), read
// afresh at every call; none without a display, XKB or a group name.
class XkbKeyboardLayoutSource : public KeyboardLayoutSource
{
public:
    explicit XkbKeyboardLayoutSource(QByteArray displayName);

    std::optional<QString> currentLayoutName() override;

private:
    QByteArray m_displayName;
};
