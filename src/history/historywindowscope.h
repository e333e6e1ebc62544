#pragma once

class QWindow;

// Tells the history's keyboard handling whether a window is one where its keys
// act: the history window or the preview window beside it. Keys typed anywhere
// else (settings, Getting Started, About) must paste and delete nothing.
// The window manager answers it; tests use windows of their own.
class HistoryWindowScope
{
public:
    virtual ~HistoryWindowScope() = default;

    // False for a null window.
    virtual bool isHistoryWindow(QWindow *window) const = 0;
};
