#include "vocabulary/strings.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace Strings {
namespace {

struct Table
{
    QHash<QString, QString> texts;
    QHash<QString, QString> singulars; // the "one" forms of counted texts
};

Table load()
{
    Table table;
    QFile file(QStringLiteral(":/strings/en.json"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject()) {
            const QJsonObject forms = it.value().toObject();
            table.texts.insert(it.key(), forms.value(QLatin1String("other")).toString(it.key()));
            table.singulars.insert(it.key(), forms.value(QLatin1String("one")).toString());
        } else {
            table.texts.insert(it.key(), it.value().toString());
        }
    }
    return table;
}

const Table &table()
{
    static const Table loaded = load();
    return loaded;
}

} // namespace

QString text(const char *key)
{
    const QString name = QString::fromLatin1(key);
    return table().texts.value(name, name);
}

QString count(const char *key, qint64 n)
{
    const QString name = QString::fromLatin1(key);
    QString form = n == 1 ? table().singulars.value(name) : QString();
    if (form.isEmpty())
        form = text(key);
    return form.replace(QLatin1String("%lld"), QString::number(n));
}

} // namespace Strings
