/*
 * A set failure still counts the call and re-announces the unchanged state; a success announces
 * only a real change.
 */
#include "platform/memory/memoryloginitem.h"

Status MemoryLoginItem::setEnabled(bool enabled)
{
    ++m_setCalls;
    if (!m_failure.isEmpty()) {
        emit changed(m_enabled);
        return Status::failure(m_failure);
    }
    if (m_enabled != enabled) {
        m_enabled = enabled;
        emit changed(m_enabled);
    }
    return Status();
}
