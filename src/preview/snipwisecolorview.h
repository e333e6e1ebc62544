#pragma once

#include "preview/snipwise/rgbcolor.h"
#include "preview/snipwisepanel.h"

// The panel of a recognised colour: its hex, RGB and HSL notations, each with a copy button.
class SnipwiseColorView : public SnipwisePanel
{
    Q_OBJECT
public:
    SnipwiseColorView(const RGBColor &color, ClipboardManaging &clipboard, QWidget *parent = nullptr);
};
