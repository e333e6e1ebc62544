#pragma once

#include <QWidget>
#include <functional>

// Plain contents for the windows whose own views are still being made: a page
// with buttons.
namespace StandInViews {

QWidget *page(const QString &text, const QList<std::pair<QString, std::function<void()>>> &buttons);

} // namespace StandInViews
