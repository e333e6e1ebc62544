/*
 * Fills the Search pane with one section per Boolean search option, each a bound check box over
 * its hint, then a debounce section whose slider maps positions 0 to 5 onto debounceIntervals. The
 * slider writes only listed intervals, while a stored value off the list is shown at its nearest
 * position by debouncePosition and left as stored.
 */
#include "settings/searchsettingsview.h"

#include "core/settings.h"
#include "settings/hintlabel.h"
#include "settings/settingcheckbox.h"
#include "settings/settingslider.h"
#include "vocabulary/strings.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

constexpr int hintMaximumWidth = 400;
constexpr int sliderMaximumWidth = 320;

// Wraps a translated hint as plain text, capped at hintMaximumWidth pixels wide.
QWidget *hint(const char *key)
{
    auto *label = new HintLabel(Strings::text(key), HintLabel::Format::plain);
    label->setMaximumWidth(hintMaximumWidth);
    return label;
}

} // namespace

SearchSettingsView::SearchSettingsView(Settings &settings, QWidget *parent)
    : SettingsContainer(contentWidth, parent)
    , m_settings(settings)
{
    using namespace SettingsKeys;
    struct Toggle
    {
        const char *titleKey;
        SettingKey<bool> key;
        const char *labelKey;
        const char *hintKey;
    };
    // A null titleKey gives an empty title, which addSection treats as an untitled section, so
    // only the first toggle's section carries the search-mode title.
    static constexpr Toggle toggles[] = {
        {"settings_search_mode_title", searchCaseSensitive, "settings_case_sensitive_description",
         "settings_case_sensitive_hint"},
        {nullptr, searchRegex, "settings_regex_description", "settings_regex_hint"},
        {nullptr, searchAppName, "settings_serach_include_app_msg", "settings_serach_include_app_description"},
    };
    for (const Toggle &toggle : toggles) {
        addSection({toggle.titleKey ? Strings::text(toggle.titleKey) : QString(),
                    {new SettingCheckBox(m_settings, toggle.key, Strings::text(toggle.labelKey)), hint(toggle.hintKey)}});
    }
    addSection({Strings::text("settings_search_debounce_title"),
                {makeDebounceSlider(), hint("settings_search_debounce_description")}});
}

// Rounds to the nearest step from the first interval and clamps to the ends: 0.17 gives (0.17 -
// 0.05) / 0.05 = 2.4, rounded to 2 (0.15); 0.5 gives 9, clamped to 5; 0.0 gives -1, clamped to 0.
int SearchSettingsView::debouncePosition(double interval)
{
    const double step = debounceIntervals[1] - debounceIntervals[0];
    const long position = std::lround((interval - debounceIntervals[0]) / step);
    return int(std::clamp<long>(position, 0, long(debounceIntervals.size()) - 1));
}

QWidget *SearchSettingsView::makeDebounceSlider()
{
    using namespace SettingsKeys;
    // A stored 0.17 shows at 0.15, a stored 0.5 at the right end; neither is rewritten.
    auto *slider = new SettingSlider(
        0, int(debounceIntervals.size()) - 1, m_settings, searchDebounceInterval.key(),
        [this] { return debouncePosition(m_settings.get(searchDebounceInterval)); },
        [this](int position) { m_settings.set(searchDebounceInterval, debounceIntervals.at(size_t(position))); });
    slider->setObjectName(QStringLiteral("SearchDebounceSlider"));
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setPageStep(1);
    slider->setAccessibleName(SettingsContainer::accessibleTitle(Strings::text("settings_search_debounce_title")));

    auto *row = new QWidget;
    row->setMaximumWidth(sliderMaximumWidth);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Adds the minimum label, then the slider with all the stretch right after it (when the layout
    // holds just that label), then the maximum label.
    for (const char *key : {"settings_search_debounce_min_value", "settings_search_debounce_max_value"}) {
        auto *label = new QLabel(Strings::text(key));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        if (layout->count() == 1)
            layout->addWidget(slider, 1);
    }
    return row;
}
