#pragma once

// The right to post synthetic key events (the Accessibility permission).
class PermissionsManaging
{
public:
    virtual ~PermissionsManaging() = default;
    virtual bool isAccessibilityAllowed() = 0;
    virtual void requestPermission() = 0;
};
