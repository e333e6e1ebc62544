#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Sets environment variables for the lifetime of the object and puts back what
// was there before (or nothing).
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->had)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const char *name, const QByteArray &value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }

private:
    struct Saved
    {
        const char *name;
        bool had;
        QByteArray value;
    };
    QList<Saved> m_saved;
};
