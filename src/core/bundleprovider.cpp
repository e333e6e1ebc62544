/*
 * Answers the frontmost application by asking the workspace it was given, unchanged.
 */
#include "core/bundleprovider.h"

#include "platform/workspace.h"

FrontmostApplication BundleProvider::frontmostApplication()
{
    return m_workspace.frontmostApplication();
}
