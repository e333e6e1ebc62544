/*
 * Keeps the layout's name, empty when absent, and tests it for a trailing Command sign.
 */
#include "core/keyboardlayout.h"

#include "platform/keyboardlayoutsource.h"

KeyboardLayout::KeyboardLayout(KeyboardLayoutSource &source)
    : m_localizedName(source.currentLayoutName().value_or(QString()))
{
}

bool KeyboardLayout::isCommandLayout() const
{
    return m_localizedName.endsWith(QChar(commandSign));
}
