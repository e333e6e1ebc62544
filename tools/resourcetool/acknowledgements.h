#pragma once

#include <QList>
#include <QString>

// One row of resources/acknowledgements/libraries.tsv.
struct AcknowledgedLibrary
{
    QString name;
    QString package;
    QString licence;
    QString homePage;
};

namespace Acknowledgements {

// The rows of the list; throws std::runtime_error on a malformed line.
QList<AcknowledgedLibrary> readList(const QString &path);

// "1:1.2.13.dfsg-1" -> "1.2.13": a Debian security update keeps the text unchanged.
QString upstreamVersion(const QString &debianVersion);

// The installed version of a package, never empty; throws when it is not installed.
QString installedVersion(const QString &package);

// The package's copyright file, or the common licence text of its first SPDX id.
QString licenceText(const AcknowledgedLibrary &library);

// Writes the PDF; throws std::runtime_error when a package or its text is missing.
void writePdf(const QList<AcknowledgedLibrary> &libraries, const QString &outputPath);

} // namespace Acknowledgements
