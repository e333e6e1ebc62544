/*
 * Appends each event to the record, then tells any observer.
 */
#include "platform/memory/memoryeventposter.h"

void MemoryEventPoster::post(const KeyboardEvent &event)
{
    m_events.append(event);
    if (m_observer)
        m_observer(event);
}
