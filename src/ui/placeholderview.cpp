#include "ui/placeholderview.h"

#include "ui/symbolview.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderView::PlaceholderView(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(symbol, symbolSize, QPalette::PlaceholderText))
    , m_text(new QLabel(text))
{
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A fixed width lets the layout give the wrapped lines their height.
    m_text->setFixedWidth(textMaximumWidth);
    m_text->setForegroundRole(QPalette::PlaceholderText);
    QFont font = m_text->font();
    font.setPixelSize(textPixelSize);
    m_text->setFont(font);
    // An aligned item gets its hinted height: that of every wrapped line.
    m_text->setMinimumHeight(m_text->heightForWidth(textMaximumWidth));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addStretch(1);
}
