#pragma once

#include <QLatin1StringView>
#include <QString>

class QWidget;

// The identifiers of the settings window's panes, in toolbar order.
namespace SettingsPaneId {
inline constexpr QLatin1StringView general{"general"};
inline constexpr QLatin1StringView ignore{"ignore"};
inline constexpr QLatin1StringView search{"search"};
inline constexpr QLatin1StringView appearance{"appearance"};
inline constexpr QLatin1StringView keyBindings{"keyBindings"};
} // namespace SettingsPaneId

// One pane as the settings window shows it: a toolbar item (title under a symbol,
// whose description is the item's accessible name) and the pane's content view,
// which the window takes over.
struct SettingsPane
{
    QString identifier;
    QString title;
    QLatin1StringView symbolName; // one of ResourceNames::Symbol
    QString symbolDescription; // accessible name of the toolbar item
    QString fallbackIconName;  // icon theme name used when the symbol is missing
    QWidget *content = nullptr;
};
