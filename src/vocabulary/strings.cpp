/*
 * Loads every JSON file in the resource folder :/strings/en, in name order, into one table that is
 * built on the first lookup, and answers lookups by key from it. A plain string value becomes the
 * key's text. An object value gives its "other" form as the text and its "one" form as a separate
 * singular. count uses the singular only when n is 1 and that form is non-empty, otherwise the
 * text, then replaces "%lld" with n. Duplicate keys and unreadable files are reported through
 * diagnostics, and loading carries on.
 */
#include "vocabulary/strings.h"

#include "vocabulary/diagnostics.h"

#include <QDir>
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

// A key already in the table is reported, then replaced by this file's value because QHash::insert
// overwrites, so the file loaded last by name wins.
void addTexts(Table &table, const QJsonObject &object, const QString &fileName)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (table.texts.contains(it.key()))
            diagnostics::line(QStringLiteral("string table ") + fileName + QStringLiteral(" defines ") + it.key()
                              + QStringLiteral(" again"));
        if (it.value().isObject()) {
            const QJsonObject forms = it.value().toObject();
            // An object without "other" falls back to the key itself as its text; without "one"
            // the singular is empty, which count treats as having no singular.
            table.texts.insert(it.key(), forms.value(QLatin1String("other")).toString(it.key()));
            table.singulars.insert(it.key(), forms.value(QLatin1String("one")).toString());
        } else {
            table.texts.insert(it.key(), it.value().toString());
        }
    }
}

// Each window keeps its texts in a file of its own under :/strings/en/; together they are one table.
Table load()
{
    Table table;
    const QDir folder(QStringLiteral(":/strings/en"));
    // Sorting by name fixes the loading order, and with it which duplicate wins.
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        // A file that cannot be opened is skipped without a line.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll(), &error).object();
        // After a parse error object() is empty, so addTexts below adds nothing and the loop goes
        // on to the next file.
        if (error.error != QJsonParseError::NoError)
            diagnostics::line(QStringLiteral("string table ") + name + QStringLiteral(" is unreadable: ")
                              + error.errorString());
        addTexts(table, object, name);
    }
    return table;
}

const Table &table()
{
    // A function-local static: load runs on the first call only, and C++ makes that initialisation
    // thread-safe.
    static const Table loaded = load();
    return loaded;
}

} // namespace

// Keys are UTF-8: some hold symbols (the Command sign of the row hints).
QString text(const char *key)
{
    const QString name = QString::fromUtf8(key);
    // A missing key returns the key itself, so an unknown key shows on screen as the key rather
    // than as blank.
    return table().texts.value(name, name);
}

QString count(const char *key, qint64 n)
{
    const QString name = QString::fromUtf8(key);
    // With "one" = "%lld item" and "other" = "%lld items": n = 1 gives "1 item" and n = 3 gives "3
    // items"; n = 1 with no "one" form falls back to "1 items".
    QString form = n == 1 ? table().singulars.value(name) : QString();
    if (form.isEmpty())
        form = text(key);
    return form.replace(QLatin1String("%lld"), QString::number(n));
}

} // namespace Strings
