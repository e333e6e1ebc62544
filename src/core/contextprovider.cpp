#include "core/contextprovider.h"

#include "core/dialogmanager.h"
#include "platform/modelcontext.h"
#include "vocabulary/diagnostics.h"

#include <QStandardPaths>

ContextProvider::ContextProvider(DialogManager &dialogManager, Opener opener)
    : m_dialogManager(&dialogManager)
    , m_opener(std::move(opener))
{
}

ContextProvider::ContextProvider(std::unique_ptr<ModelContext> context)
    : m_context(std::move(context))
{
}

ContextProvider::~ContextProvider() = default;

ModelContext &ContextProvider::context()
{
    if (m_context)
        return *m_context;
    if (!m_dialogManager || !m_opener)
        diagnostics::fatalError(QStringLiteral("ContextProvider was given no context"));

    Result<std::unique_ptr<ModelContext>> opened = m_opener();
    if (!opened) {
        // Nothing is retried and nothing is written: the user is told, then the program ends.
        m_dialogManager->showErrorAlert();
        diagnostics::fatalExit(QStringLiteral("Error initializing model context: ") + opened.error());
    }
    m_context = std::move(opened.value());
    return *m_context;
}

QString ContextProvider::defaultStorePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // No data folder (no HOME, say) must fail to open rather than land in the file system root.
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/history.sqlite");
}
