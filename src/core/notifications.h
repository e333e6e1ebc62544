#pragma once

#include <QObject>

// The program's named notifications. One hub is owned by the container and
// handed to those who post or observe; posting is a direct (synchronous) emit.
class Notifications : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void clipboardActivated();
    void itemCopied();
    void itemDeleted();
    void historyCleared();
    void pasteSucceeded(QObject *sender);
};
