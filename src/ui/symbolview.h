#pragma once

#include <QPalette>
#include <QString>
#include <QWidget>

// A symbol in one of the palette's colours, or an image asset in its own, at a
// fixed size: the search field's magnifier, the empty state's clipboard.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &symbol, int size, QPalette::ColorRole colorRole = QPalette::WindowText,
               QWidget *parent = nullptr);

    // A tinted symbol by name.
    void setSymbol(const QString &name);
    // An image asset by name, untinted (the incognito icon).
    void setImage(const QString &name);

    QString name() const { return m_name; }
    bool isImage() const { return m_isImage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    bool m_isImage = false;
    QPalette::ColorRole m_colorRole;
};
