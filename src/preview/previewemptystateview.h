#pragma once

#include "ui/placeholderview.h"

// What the preview shows when no entry is selected or the window is not on
// screen: the history's empty-state layout with a magnifier over a page. The
// text carries the identifier "PreviewEmptyStateView".
class PreviewEmptyStateView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit PreviewEmptyStateView(QWidget *parent = nullptr);
};
