#pragma once

#include <QString>
#include <functional>
#include <memory>

class DialogManager;
class ModelContext;

// Opens the one on-disk history store on first access and owns its context.
// A store that cannot be opened shows the ERR-001 alert, prints
// "Error initializing model context: <error>" and ends the program with a failure status.
class ContextProvider
{
public:
    ContextProvider(DialogManager &dialogManager, QString storePath);
    // An already open context (the in-memory store of tests).
    explicit ContextProvider(std::unique_ptr<ModelContext> context);
    ~ContextProvider();

    ModelContext &context();

    // The default location: the application's XDG data folder.
    static QString defaultStorePath();

private:
    DialogManager *m_dialogManager = nullptr;
    QString m_storePath;
    std::unique_ptr<ModelContext> m_context;
};
