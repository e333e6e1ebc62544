/*
 * Every probe counts, even one that uses up a queued answer.
 */
#include "platform/memory/memoryeventpostingaccess.h"

bool MemoryEventPostingAccess::isGranted()
{
    ++m_probes;
    return m_answers.isEmpty() ? m_granted : m_answers.takeFirst();
}
