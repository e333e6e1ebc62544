#pragma once

// The right to post synthetic key events into other applications.
class EventPostingAccess
{
public:
    virtual ~EventPostingAccess() = default;
    // Asked anew at every call; nothing is remembered.
    virtual bool isGranted() = 0;
    // The platform's own request for the right. It answers nothing and
    // never blocks the caller: what it shows, it shows on a later turn.
    virtual void request() = 0;
};
