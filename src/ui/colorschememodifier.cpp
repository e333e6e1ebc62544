/*
 * Keeps the root widget's palette matched to the stored colour-scheme setting: it applies once on
 * construction, then again whenever that one key is written, and other keys are ignored.
 */
#include "ui/colorschememodifier.h"

#include "core/settings.h"
#include "ui/palettes.h"

#include <QWidget>

ColorSchemeModifier::ColorSchemeModifier(Settings &settings, QWidget *root)
    : QObject(root), m_settings(settings), m_root(root)
{
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::selectedColorScheme.key())
            apply();
    });
    // Applied here as well, because the signal only reports later writes.
    apply();
}

void ColorSchemeModifier::apply()
{
    if (const std::optional<ColorScheme> scheme = m_settings.get(SettingsKeys::selectedColorScheme))
        m_root->setPalette(Palettes::forScheme(*scheme));
    else
        m_root->setPalette(QPalette()); // back to the application's palette
}
