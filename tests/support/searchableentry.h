/*
 * Provides a Searchable whose text, optional source app name and date are fixed when it is
 * constructed and returned unchanged by the overrides.
 */
#pragma once

#include "history/searchable.h"

#include <QDateTime>
#include <memory>
#include <optional>

// A searchable element with fixed values.
class SearchableEntry : public Searchable
{
public:
    SearchableEntry(QString text, std::optional<QString> appName, QDateTime date)
        : m_text(std::move(text)), m_appName(std::move(appName)), m_date(std::move(date))
    {
    }
    QString text() const override { return m_text; }
    // Returns the optional exactly as it was given, including nullopt.
    std::optional<QString> sourceAppName() const override { return m_appName; }
    QDateTime creationDate() const override { return m_date; }

private:
    QString m_text;
    std::optional<QString> m_appName;
    QDateTime m_date;
};
