/*
 * Builds the Ignore pane: two checkboxes bound to their settings keys with a hint between them,
 * then the header and the applications list. The pane owns the view model through its parent,
 * while the apps view goes into a layout, which reparents it into the pane. Both parts sit in a
 * SettingsContainer of contentWidth.
 */
#include "settings/ignoreview.h"

#include "core/settings.h"
#include "settings/ignoreappsview.h"
#include "settings/ignoreappsviewmodel.h"
#include "settings/hintlabel.h"
#include "settings/settingcheckbox.h"
#include "settings/settingscontainer.h"
#include "vocabulary/strings.h"

#include <QLabel>
#include <QVBoxLayout>

IgnoreView::IgnoreView(Settings &settings, const SystemAppBridge &bridge, AppPicker &picker, ImageCache &icons,
                       QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new IgnoreAppsViewModel(settings, bridge, this))
    , m_appsView(new IgnoreAppsView(*m_viewModel, picker, icons))
{
    setObjectName(QStringLiteral("IgnoreView"));

    auto *sensitive = new SettingCheckBox(settings, SettingsKeys::ignoreSensitiveData,
                                          Strings::text("settings_ignore_sensitive_title"));
    sensitive->setObjectName(QStringLiteral("IgnoreSensitiveDataToggle"));
    auto *images = new SettingCheckBox(settings, SettingsKeys::ignoreImages, Strings::text("settings_ignore_images_title"));
    images->setObjectName(QStringLiteral("IgnoreImagesToggle"));

    // The header over the list, with a little room above it.
    auto *apps = new QWidget;
    auto *appsLayout = new QVBoxLayout(apps);
    // The top margin of 12 is the room above the header that separates it from the checkboxes.
    appsLayout->setContentsMargins(0, 12, 0, 0);
    appsLayout->setSpacing(10);
    appsLayout->addWidget(new QLabel(Strings::text("settings_ignore_apps_title")));
    appsLayout->addWidget(m_appsView);

    auto *form = new SettingsContainer(contentWidth);
    // Sections without a title; the hint sits between the two toggles, under the sensitive-data
    // one.
    form->addSection({QString(), {sensitive, new HintLabel(Strings::text("settings_ignore_sensitive_description"), HintLabel::Format::plain), images}});
    form->addSection({QString(), {apps}});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
}

IgnoreView::~IgnoreView() = default;
