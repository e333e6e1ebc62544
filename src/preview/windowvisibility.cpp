/*
 * Stores the flag and emits isVisibleChanged only when it actually changes.
 */
#include "preview/windowvisibility.h"

void WindowVisibility::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit isVisibleChanged(visible);
}
