#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class SymbolView;

// The layout of an empty state: a large symbol over a short text, both in the
// secondary colour, centred in whatever area it is given.
class PlaceholderView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int symbolSize = 50;
    static constexpr int textPixelSize = 18;
    static constexpr int textMaximumWidth = 256;

    PlaceholderView(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    // The text, plain (never read as markup); it carries the state's identifier.
    QLabel *textLabel() const { return m_text; }
    SymbolView *symbolView() const { return m_symbol; }

private:
    SymbolView *m_symbol;
    QLabel *m_text;
};
