#pragma once

#include <QString>
#include <optional>

// The current keyboard layout, read afresh at every call.
class KeyboardLayoutSource
{
public:
    virtual ~KeyboardLayoutSource() = default;
    // The layout's localised name; none when there is no current layout or it has no name.
    virtual std::optional<QString> currentLayoutName() = 0;
};
