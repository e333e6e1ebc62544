#pragma once

#include "settings/generalview.h"
#include "settings/settingspane.h"

#include <QList>
#include <functional>

class Settings;

// The five panes of the settings window, in toolbar order, each with its
// identifier, title, symbol and content view.
namespace SettingsPanes {

using ViewFactory = std::function<QWidget *()>;

// The General pane's collaborators (whose settings store the other panes share too),
// and the Ignore and Key Bindings views: without one a pane is an empty page of its width.
struct Collaborators : GeneralView::Collaborators
{
    ViewFactory makeIgnoreView;
    ViewFactory makeKeyBindingsView;
};

SettingsPane makeGeneralPane(const Collaborators &collaborators);
SettingsPane makeIgnorePane(const ViewFactory &makeView);
SettingsPane makeSearchPane(Settings &settings);
SettingsPane makeAppearancePane(Settings &settings);
SettingsPane makeKeyBindingsPane(const ViewFactory &makeView);

QList<SettingsPane> makeAll(const Collaborators &collaborators);

} // namespace SettingsPanes
