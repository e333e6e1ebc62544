#pragma once

#include "platform/loginitem.h"

#include <QString>

// Launch at login held in memory, for tests. A failure set by the test makes the
// next changes fail, and the state stays as it was.
class MemoryLoginItem : public LoginItem
{
    Q_OBJECT
public:
    using LoginItem::LoginItem;

    bool isEnabled() const override { return m_enabled; }
    Status setEnabled(bool enabled) override;

    // A non-empty error fails every change until it is cleared.
    void setFailure(const QString &error) { m_failure = error; }
    int setCalls() const { return m_setCalls; }

private:
    bool m_enabled = false;
    QString m_failure;
    int m_setCalls = 0;
};
