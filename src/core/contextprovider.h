#pragma once

#include "vocabulary/result.h"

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
    // Opens the store; called once, on first access.
    using Opener = std::function<Result<std::unique_ptr<ModelContext>>()>;

    ContextProvider(DialogManager &dialogManager, Opener opener);
    // An already open context (the in-memory store of tests).
    explicit ContextProvider(std::unique_ptr<ModelContext> context);
    ~ContextProvider();

    ModelContext &context();

    // The default location: the application's XDG data folder.
    static QString defaultStorePath();

private:
    DialogManager *m_dialogManager = nullptr;
    Opener m_opener;
    std::unique_ptr<ModelContext> m_context;
};
