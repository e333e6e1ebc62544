#pragma once

// Store files as a test sees them: their bytes and modes, and a store damaged the
// way a bad disk block leaves it.

#include "platform/qt/sqlitemodelcontext.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/pasteboardtype.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sys/stat.h>

namespace StoreFiles {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline int fileMode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

inline ClipboardItemPtr textEntry(const QByteArray &text)
{
    return std::make_shared<ClipboardItem>(ItemData{{PasteboardType::utf8PlainText, text}}, std::nullopt, std::nullopt,
                                           QDateTime::currentDateTimeUtc());
}

// A store of 300 short entries with 3000 bytes of junk over its sixth page. With a
// journal, one more entry waits in the -wal, as a killed program leaves it.
inline void writeDamagedStore(const QString &path, bool withJournal)
{
    // Quiet: a line per entry released.
    const diagnostics::Sink previous = diagnostics::setSink([](const QString &) {});
    {
        auto opened = SqliteModelContext::open(path);
        if (!opened)
            qFatal("could not create the store: %s", qPrintable(opened.error()));
        for (int i = 0; i < 300; ++i)
            opened.value()->insert(textEntry(QByteArray("entry ") + QByteArray::number(i)));
    }
    if (withJournal) {
        // Copied while the store is open, before its close moves the journal into the file.
        auto opened = SqliteModelContext::open(path);
        if (!opened)
            qFatal("could not reopen the store: %s", qPrintable(opened.error()));
        opened.value()->insert(textEntry("waiting"));
        const QString journal = path + QStringLiteral("-wal");
        const QByteArray main = fileBytes(path);
        const QByteArray waiting = fileBytes(journal);
        opened.value().reset();
        for (const auto &[file, bytes] : {std::pair{path, main}, std::pair{journal, waiting}}) {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
                qFatal("could not write %s", qPrintable(file));
        }
        QFile::remove(path + QStringLiteral("-shm"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(20580)
        || file.write(QByteArray("\xde\xad\xbe\xef").repeated(750)) != 3000)
        qFatal("could not damage the store");
    diagnostics::setSink(previous);
}

// Runs statements on a connection of the test's own, beside the store's; the first
// column of the last row a statement gave.
inline QVariant rawExec(const QString &path, const QStringList &statements)
{
    QVariant last;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("raw open failed");
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                qFatal("raw statement failed: %s", qPrintable(query.lastError().text()));
            if (query.next())
                last = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return last;
}

// A store the program must refuse, at path (its folder exists): "junk", "directory",
// "newer" (schema), "foreign" (another program's table of the same name), "damaged"
// (a page) or "damaged journal" (the same with an entry waiting in the -wal).
inline void writeUnusableStore(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("junk")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.write(QByteArray("these are notes, not a database\n").repeated(200)))
            qFatal("could not write %s", qPrintable(path));
    } else if (kind == QLatin1String("directory")) {
        if (!QDir().mkpath(path))
            qFatal("could not create %s", qPrintable(path));
    } else if (kind.startsWith(QLatin1String("damaged"))) {
        writeDamagedStore(path, kind.endsWith(QLatin1String("journal")));
    } else if (kind == QLatin1String("newer")) {
        rawExec(path, {QStringLiteral("CREATE TABLE ClipboardItem (x)"), QStringLiteral("PRAGMA user_version = 2")});
    } else if (kind == QLatin1String("foreign")) {
        rawExec(path, {QStringLiteral("CREATE TABLE ClipboardItem (name TEXT)"),
                       QStringLiteral("INSERT INTO ClipboardItem VALUES ('theirs')")});
    } else {
        qFatal("unknown kind of store: %s", qPrintable(kind));
    }
}

} // namespace StoreFiles
