/*
 * Fills a panel with three rows for one colour: its hex, RGB and HSL texts, each copied by its own
 * button.
 */
#include "preview/snipwisecolorview.h"

#include "preview/snipwise/hslcolor.h"

SnipwiseColorView::SnipwiseColorView(const RGBColor &color, ClipboardManaging &clipboard, QWidget *parent)
    : SnipwisePanel(clipboard, parent)
{
    addValueRow("hex_string", color.hexString());
    addValueRow("rgb_string", color.rgbText());
    addValueRow("hsl_string", HSLColor::fromRGB(color).hslText());
}
