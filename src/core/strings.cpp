/*
 * Loads the resource string table into a hash on the first lookup and answers every key from it.
 */
#include "core/strings.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace Strings {
namespace {

QHash<QString, QString> load()
{
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/strings/en.json"));
    // A resource that cannot be opened leaves the table empty, so every key then reads as itself.
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

} // namespace

QString text(const char *key)
{
    static const QHash<QString, QString> table = load();
    const QString name = QString::fromLatin1(key);
    return table.value(name, name);
}

} // namespace Strings
