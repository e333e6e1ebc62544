#pragma once

#include "core/bundleproviding.h"

class Workspace;

// The frontmost application, as the workspace reports it.
class BundleProvider : public BundleProviding
{
public:
    explicit BundleProvider(Workspace &workspace) : m_workspace(workspace) {}
    FrontmostApplication frontmostApplication() override;

private:
    Workspace &m_workspace;
};
