#pragma once

#include "ui/placeholderview.h"

// What the history list shows while the history is empty: the clipboard symbol
// and a line saying that copies will show up here. Its text is "EmptyStateView".
class ClipboardEmptyStateView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit ClipboardEmptyStateView(QWidget *parent = nullptr);
};
