#pragma once

#include "vocabulary/clipboarditem.h"

class Pasteboard;

// What the history and its entries need of the clipboard manager.
class ClipboardManaging
{
public:
    virtual ~ClipboardManaging() = default;
    // Puts an entry back on the pasteboard: the plain string alone, or every representation.
    virtual void copyToPasteboard(const ClipboardItemPtr &item, bool plain) = 0;
    // Hides the program's windows and pastes into the application the user was working in.
    virtual void paste() = 0;
    virtual Pasteboard &pasteboard() = 0;
};
