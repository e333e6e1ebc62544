#pragma once

#include "settings/settingspane.h"

#include <QList>
#include <functional>

class AlertPresenter;
class ClipboardViewModel;
class LoginItem;
class Notifications;
class Settings;
class Updater;
class Workspace;

// The five panes of the settings window, in toolbar order, each with its
// identifier, title, symbol and content view.
namespace SettingsPanes {

using ViewFactory = std::function<QWidget *()>;

struct Collaborators
{
    Settings &settings;
    Updater &updater;
    LoginItem &loginItem;
    AlertPresenter &alerts;
    ClipboardViewModel &history;
    Notifications &notifications;
    Workspace &workspace;
    // The Ignore and Key Bindings views; without one the pane shows an empty page of its width.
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
