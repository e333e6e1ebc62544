#pragma once

#include <QWidget>
#include <functional>

class ClipboardViewModel;
class SearchViewModel;

// Plain contents for the windows whose own views are still being made: a
// search field over the list of results, and a page with buttons.
namespace StandInViews {

QWidget *history(ClipboardViewModel &model, SearchViewModel &search);
QWidget *page(const QString &text, const QList<std::pair<QString, std::function<void()>>> &buttons);

} // namespace StandInViews
