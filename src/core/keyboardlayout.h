#pragma once

#include <QString>

class KeyboardLayoutSource;

// The current keyboard layout, read once when made; made afresh for each
// keystroke so that a layout switch is always seen.
class KeyboardLayout
{
public:
    // The Command sign (U+2318) that ends the names of Command-preserving layouts.
    static constexpr char16_t commandSign = 0x2318;

    explicit KeyboardLayout(KeyboardLayoutSource &source);
    explicit KeyboardLayout(QString localizedName) : m_localizedName(std::move(localizedName)) {}

    // Empty when there is no current layout or it has no name.
    const QString &localizedName() const { return m_localizedName; }
    bool isCommandLayout() const;

private:
    QString m_localizedName;
};
