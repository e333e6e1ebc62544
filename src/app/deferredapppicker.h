#pragma once

#include "platform/apppicker.h"

#include <functional>
#include <memory>

// An application picker made at its first pick and kept for the next ones: a
// dialog's widgets are nothing the start of the program should wait for.
class DeferredAppPicker : public AppPicker
{
public:
    using Factory = std::function<std::unique_ptr<AppPicker>()>;

    explicit DeferredAppPicker(Factory make);
    ~DeferredAppPicker() override;

    std::optional<QUrl> pick() override;

private:
    Factory m_make;
    std::unique_ptr<AppPicker> m_picker;
};
