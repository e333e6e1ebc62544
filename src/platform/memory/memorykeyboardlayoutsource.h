#pragma once

#include "platform/keyboardlayoutsource.h"

// A scripted current layout; none until one is set.
class MemoryKeyboardLayoutSource : public KeyboardLayoutSource
{
public:
    std::optional<QString> currentLayoutName() override { return m_name; }
    void setCurrentLayoutName(std::optional<QString> name) { m_name = std::move(name); }

private:
    std::optional<QString> m_name;
};
