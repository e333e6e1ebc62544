#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>
#include <QUuid>

// An ignored application. Equal (and hashed) by bundle identifier alone; the
// id is fresh every time a record is built and only tells list rows apart.
struct SystemApp
{
    QUuid id;
    QString name;
    QString relativePath;
    QString bundleIdentifier;
    QUrl url;

    friend bool operator==(const SystemApp &a, const SystemApp &b) { return a.bundleIdentifier == b.bundleIdentifier; }
};

inline size_t qHash(const SystemApp &app, size_t seed = 0)
{
    return qHash(app.bundleIdentifier, seed);
}
