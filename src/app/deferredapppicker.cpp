/*
 * A factory that returns null yields no URL, and it is simply called again at the next pick.
 */
#include "app/deferredapppicker.h"

DeferredAppPicker::DeferredAppPicker(Factory make) : m_make(std::move(make)) {}

DeferredAppPicker::~DeferredAppPicker() = default;

std::optional<QUrl> DeferredAppPicker::pick()
{
    if (!m_picker)
        m_picker = m_make();
    return m_picker ? m_picker->pick() : std::nullopt;
}
