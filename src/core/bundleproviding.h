#pragma once

#include "platform/workspace.h"

// Reports the frontmost application.
class BundleProviding
{
public:
    virtual ~BundleProviding() = default;
    virtual FrontmostApplication frontmostApplication() = 0;
};
