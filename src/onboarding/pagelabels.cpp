#include "onboarding/pagelabels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace PageLabels {
namespace {

// Qt gives Markdown links the application palette's link colour when it reads the
// text. A window in another colour scheme (a dark About window on a light desktop)
// would show them unreadable: they take the label's own link colour instead.
class LinkColour : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::Show)
            recolour(static_cast<QLabel *>(watched));
        return false;
    }

    static void recolour(QLabel *label)
    {
        QTextDocument *document = label->findChild<QTextDocument *>();
        if (!document)
            return;
        const QColor link = label->palette().color(QPalette::Link);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isAnchor() || fragment.charFormat().foreground().color() == link)
                    continue;
                QTextCursor cursor(document);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                QTextCharFormat format;
                format.setForeground(link);
                cursor.mergeCharFormat(format);
            }
        }
    }
};

QLabel *wrapping(const QString &text, Qt::TextFormat format, Qt::Alignment alignment)
{
    auto *label = new QLabel(text);
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

} // namespace

QLabel *verbatim(const QString &text, Qt::Alignment alignment)
{
    return wrapping(text, Qt::PlainText, alignment);
}

QLabel *formatted(const QString &text, Qt::Alignment alignment)
{
    QLabel *label = wrapping(text, Qt::MarkdownText, alignment);
    label->installEventFilter(new LinkColour(label));
    return label;
}

QLabel *title(const QString &text, int pixelSize)
{
    QLabel *label = verbatim(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget *column(QLabel *label, int width)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    label->setMaximumWidth(width);
    // The label takes all it may; the two stretches share the rest.
    layout->addStretch(1);
    layout->addWidget(label, 1000);
    layout->addStretch(1);
    return row;
}

} // namespace PageLabels
