/*
 * Counts every call; runs the callback only with both context and function.
 */
#include "platform/memory/memorypastetarget.h"

void MemoryPasteTarget::whenReady(QObject *context, std::function<void()> ready)
{
    ++m_requests;
    if (context && ready)
        ready();
}
