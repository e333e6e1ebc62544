#pragma once

#include <QWidget>

class AppPicker;
class IgnoreAppsView;
class IgnoreAppsViewModel;
class ImageCache;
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

    // icons: the shared cache of application icons the rows draw.
    IgnoreView(Settings &settings, const SystemAppBridge &bridge, AppPicker &picker, ImageCache &icons,
               QWidget *parent = nullptr);
    ~IgnoreView() override;

    IgnoreAppsViewModel &viewModel() const { return *m_viewModel; }
    IgnoreAppsView *appsView() const { return m_appsView; }

private:
    IgnoreAppsViewModel *m_viewModel;
    IgnoreAppsView *m_appsView;
};
