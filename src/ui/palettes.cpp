/*
 * Builds the light and dark palettes once each, in function-local statics, and derives
 * scheme-dependent colours from any palette. light starts from Fusion's standard palette, or from
 * one built on white if the style cannot be created, and softens its placeholder text; dark sets
 * every role explicitly. The accent and highlight helpers pass isDark's verdict on the given
 * palette to the colour asset, so they follow whichever palette a widget actually has.
 */
#include "ui/palettes.h"

#include "vocabulary/colorassets.h"

#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

void setAll(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    // Writes the same colour into the active, inactive and disabled groups, so the role looks the
    // same whatever the window's focus or the widget's state.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, color);
}

} // namespace

namespace Palettes {

QPalette light()
{
    static const QPalette palette = [] {
        // The style object is needed only to read its palette, so the unique_ptr deletes it when
        // the lambda ends.
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette standard = fusion ? fusion->standardPalette() : QPalette(Qt::white);
        // Placeholders read as secondary text, whatever the style's default.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            standard.setColor(group, QPalette::PlaceholderText,
                              withAlpha(standard.color(group, QPalette::Text), 0.5));
        return standard;
    }();
    return palette;
}

QPalette dark()
{
    static const QPalette palette = [] {
        const QColor window(0x2B, 0x2B, 0x2E);
        const QColor base(0x1F, 0x1F, 0x22);
        const QColor text(0xEC, 0xEC, 0xEE);
        const QColor disabledText(0x7C, 0x7C, 0x82);
        const QColor button(0x36, 0x36, 0x3A);
        QPalette p;
        setAll(p, QPalette::Window, window);
        setAll(p, QPalette::WindowText, text);
        setAll(p, QPalette::Base, base);
        setAll(p, QPalette::AlternateBase, QColor(0x27, 0x27, 0x2A));
        setAll(p, QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3E));
        setAll(p, QPalette::ToolTipText, text);
        setAll(p, QPalette::PlaceholderText, withAlpha(text, 0.5));
        setAll(p, QPalette::Text, text);
        setAll(p, QPalette::Button, button);
        setAll(p, QPalette::ButtonText, text);
        setAll(p, QPalette::BrightText, QColor(0xFF, 0x6B, 0x6B));
        setAll(p, QPalette::Light, QColor(0x4A, 0x4A, 0x4F));
        setAll(p, QPalette::Midlight, QColor(0x40, 0x40, 0x45));
        setAll(p, QPalette::Mid, QColor(0x24, 0x24, 0x27));
        setAll(p, QPalette::Dark, QColor(0x18, 0x18, 0x1A));
        setAll(p, QPalette::Shadow, QColor(0x0A, 0x0A, 0x0B));
        setAll(p, QPalette::Highlight, QColor::fromRgba(ColorAssets::HighlightColor.dark));
        setAll(p, QPalette::HighlightedText, Qt::white);
        setAll(p, QPalette::Link, QColor::fromRgba(ColorAssets::AccentColor.dark));
        setAll(p, QPalette::LinkVisited, QColor(0xB3, 0x8C, 0xF0));
        // These run after setAll on purpose: only the disabled text roles and the disabled
        // highlight differ from the shared values, and a later setAll would overwrite them.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, disabledText);
        p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4A, 0x4A, 0x4F));
        return p;
    }();
    return palette;
}

QPalette forScheme(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? dark() : light();
}

bool isDark(const QPalette &palette)
{
    // Reads the window colour of the palette's current group; a lightness below 0.5 counts as
    // dark.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor accentColor(const QPalette &palette)
{
    return QColor::fromRgba(ColorAssets::AccentColor.value(isDark(palette)));
}

QColor highlightColor(const QPalette &palette)
{
    return QColor::fromRgba(ColorAssets::HighlightColor.value(isDark(palette)));
}

QColor secondaryText(const QPalette &palette)
{
    // Derived from the palette's Text colour by alpha alone, so it blends with any background:
    // 0.55 here and 0.35 for tertiary text.
    return withAlpha(palette.color(QPalette::Text), 0.55);
}

QColor tertiaryText(const QPalette &palette)
{
    return withAlpha(palette.color(QPalette::Text), 0.35);
}

} // namespace Palettes
