#include "history/clipboardemptystateview.h"

#include "ui/symbols.h"
#include "vocabulary/strings.h"

#include <QLabel>

ClipboardEmptyStateView::ClipboardEmptyStateView(QWidget *parent)
    : PlaceholderView(QString::fromLatin1(Symbols::clipboard), Strings::text("empty_space_text"), parent)
{
    textLabel()->setObjectName(QStringLiteral("EmptyStateView"));
    textLabel()->setAccessibleName(QStringLiteral("EmptyStateView"));
    textLabel()->setAccessibleDescription(textLabel()->text());
}
