#pragma once

#include "settings/ignoreapprowdelegate.h"

#include <QWidget>

class AppPicker;
class IgnoreAppsView;
class IgnoreAppsViewModel;
class Settings;
class SystemAppBridge;

// The Ignore pane: whether sensitive data and images are recorded, and the
// applications whose copies are ignored, edited through the application picker.
// Everything is written at once. Built once with the settings window; the list
// and its selection stay as they are across shows.
class IgnoreView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 480;

    // icons: the application icons of the rows (null: a generic icon).
    IgnoreView(Settings &settings, const SystemAppBridge &bridge, AppPicker &picker, AppIconLookup icons,
               QWidget *parent = nullptr);
    ~IgnoreView() override;

    IgnoreAppsViewModel &viewModel() const { return *m_viewModel; }
    IgnoreAppsView *appsView() const { return m_appsView; }

private:
    IgnoreAppsViewModel *m_viewModel;
    IgnoreAppsView *m_appsView;
};
