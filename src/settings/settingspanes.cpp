/*
 * Builds each pane record, pairing its identifier, translated title, symbol, accessible symbol
 * description and theme-icon fallback with a newly created content view. General, Search and
 * Appearance always build their own views from the shared settings; Ignore and Key Bindings take a
 * factory and fall back to a blank form of the view's contentWidth when none is given. makeAll
 * returns them in toolbar order.
 */
#include "settings/settingspanes.h"

#include "settings/appearanceview.h"
#include "settings/generalview.h"
#include "settings/ignoreview.h"
#include "settings/keybindingsview.h"
#include "settings/searchsettingsview.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

namespace SettingsPanes {
namespace {

// An empty std::function stands for a missing view: the page is then an empty SettingsContainer,
// still exactly contentWidth wide, so the window keeps that pane's size.
QWidget *viewOrPlaceholder(const ViewFactory &makeView, int contentWidth)
{
    if (makeView)
        return makeView();
    return new SettingsContainer(contentWidth);
}

} // namespace

SettingsPane makeGeneralPane(const Collaborators &c)
{
    return {QString(SettingsPaneId::general), Strings::text("settings_general_title"), ResourceNames::Symbol::gear,
            QStringLiteral("Gear"), QStringLiteral("preferences-system"),
            new GeneralView(c)};
}

SettingsPane makeIgnorePane(const ViewFactory &makeView)
{
    return {QString(SettingsPaneId::ignore), Strings::text("settings_ignore_title"),
            ResourceNames::Symbol::shieldLeftHalfFilled, QStringLiteral("Half-filled shield"),
            QStringLiteral("security-high"), viewOrPlaceholder(makeView, IgnoreView::contentWidth)};
}

SettingsPane makeSearchPane(Settings &settings)
{
    return {QString(SettingsPaneId::search), Strings::text("settings_search_title"), ResourceNames::Symbol::magnifyingGlass,
            QStringLiteral("Magnifying Glass"), QStringLiteral("edit-find"), new SearchSettingsView(settings)};
}

SettingsPane makeAppearancePane(Settings &settings)
{
    return {QString(SettingsPaneId::appearance), Strings::text("settings_appearance_title"),
            ResourceNames::Symbol::paintPalette, QStringLiteral("Paint Palette"),
            QStringLiteral("preferences-desktop-color"), new AppearanceView(settings)};
}

SettingsPane makeKeyBindingsPane(const ViewFactory &makeView)
{
    return {QString(SettingsPaneId::keyBindings), Strings::text("settings_key_bindings_title"),
            ResourceNames::Symbol::keyboard, QStringLiteral("Keyboard"), QStringLiteral("preferences-desktop-keyboard"),
            viewOrPlaceholder(makeView, KeyBindingsView::contentWidth)};
}

// Each call creates fresh content widgets with no parent; the settings window takes them over.
QList<SettingsPane> makeAll(const Collaborators &c)
{
    return {makeGeneralPane(c), makeIgnorePane(c.makeIgnoreView), makeSearchPane(c.settings),
            makeAppearancePane(c.settings), makeKeyBindingsPane(c.makeKeyBindingsView)};
}

} // namespace SettingsPanes
