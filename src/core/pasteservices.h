#pragma once

class EventPoster;
class KeyCodeMapping;
class KeyboardLayoutSource;
class PasteTarget;
class WindowHiding;

// Collaborators of the paste: hiding the program's windows so the previous
// application is frontmost again, the keyboard layout, and the key-event poster.
struct PasteServices
{
    WindowHiding *windowHiding = nullptr;
    KeyCodeMapping *keyCodeMapper = nullptr;
    KeyboardLayoutSource *layoutSource = nullptr;
    EventPoster *eventPoster = nullptr;
    // Gets the window the user was working in ready for the keystroke (focus
    // back, modifiers up); none sends at once.
    PasteTarget *pasteTarget = nullptr;
};
