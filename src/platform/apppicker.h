#pragma once

#include <QUrl>
#include <optional>

// Lets the user choose one installed application. Runs modally and returns once
// closed: the file URL of the chosen application's bundle (its .desktop file on
// Linux), or none when the user cancelled. Built once and reused for every pick.
// Implementation: AppPickerDialog.
class AppPicker
{
public:
    virtual ~AppPicker() = default;
    virtual std::optional<QUrl> pick() = 0;
};
