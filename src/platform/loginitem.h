#pragma once

#include "vocabulary/result.h"

#include <QObject>

// Whether the program starts when the user logs in. One object is shared by
// every view that shows the switch, so they all follow one state.
class LoginItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isEnabled() const = 0;
    // On failure the state is read again and changed() reports the true one.
    virtual Status setEnabled(bool enabled) = 0;

signals:
    void changed(bool enabled);
};
