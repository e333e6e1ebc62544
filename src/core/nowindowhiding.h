#pragma once

#include "core/windowhiding.h"

// Stands in for the window manager until it exists: there is nothing to hide.
class NoWindowHiding : public WindowHiding
{
public:
    void hideAppWindow() override {}
};
