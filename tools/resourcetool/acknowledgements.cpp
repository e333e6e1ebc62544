#include "acknowledgements.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <stdexcept>

namespace {

std::runtime_error failure(const QString &message)
{
    return std::runtime_error(message.toStdString());
}

// Returns an empty string when the file cannot be opened; callers treat empty as missing.
QString readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A copyright file may hold form feeds or tabs; the PDF shows them as spaces.
QString printable(QString text)
{
    text.replace(u'\t', QStringLiteral("    "));
    text.replace(u'\f', u'\n');
    // Dropping carriage returns turns CR LF line ends into plain newlines. For example, "a\r\n\tb"
    // becomes "a\n    b".
    text.replace(u'\r', QString());
    return text.trimmed();
}

QTextCharFormat textFormat(qreal pointSize, bool bold = false, bool fixed = false)
{
    QTextCharFormat format;
    // Licence texts use the system fixed-pitch font, since they are often aligned in columns;
    // headings and facts use DejaVu Sans.
    QFont font = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // No ligatures: the text must search and copy as typed ("libtiff", not "libti\uFB00").
    font.setStyleStrategy(QFont::PreferNoShaping);
    format.setFont(font);
    return format;
}

QTextBlockFormat spacedBlock(qreal above, qreal below = 0, bool pageBreak = false)
{
    QTextBlockFormat format;
    format.setTopMargin(above);
    format.setBottomMargin(below);
    if (pageBreak)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

} // namespace

namespace Acknowledgements {

// Skips blank lines and lines starting with #. Every other line must split on tabs into exactly
// four non-empty fields: name, package, licence, home page. lineNumber counts skipped lines too,
// so an error names the real line of the file.
QList<AcknowledgedLibrary> readList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw failure(QStringLiteral("cannot read ") + path);
    QList<AcknowledgedLibrary> libraries;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).chopped(0).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 4 || fields.contains(QString()))
            throw failure(QStringLiteral("%1:%2: expected four tab-separated fields").arg(path).arg(lineNumber));
        libraries.append({fields[0], fields[1], fields[2], fields[3]});
    }
    return libraries;
}

// For example, "2.9.14+dfsg-1.3~deb12u1" loses nothing to the epoch rule, becomes "2.9.14+dfsg"
// when the revision from the last hyphen is removed, and becomes "2.9.14" when everything from +
// or ~ is removed.
QString upstreamVersion(const QString &debianVersion)
{
    QString version = debianVersion;
    version.remove(QRegularExpression(QStringLiteral("^[0-9]+:")));
    version.remove(QRegularExpression(QStringLiteral("-[^-]*$")));
    version.remove(QRegularExpression(QStringLiteral("[+~].*$")));
    version.remove(QRegularExpression(QStringLiteral("\\.(dfsg|ds|repack).*$")));
    return version;
}

QString installedVersion(const QString &package)
{
    QProcess query;
    // dpkg-query -W with the format ${Version} prints only the package's version. The arguments go
    // to the program directly, without a shell.
    query.start(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("${Version}"), package});
    // A timeout after 30 seconds, a crash or a non-zero exit all count as not installed.
    if (!query.waitForFinished(30000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        throw failure(QStringLiteral("package %1 is not installed (scripts/setup installs it)").arg(package));
    const QString version = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    if (version.isEmpty())
        throw failure(QStringLiteral("package %1 is not installed (scripts/setup installs it)").arg(package));
    return version;
}

QString licenceText(const AcknowledgedLibrary &library)
{
    QString text = readTextFile(QStringLiteral("/usr/share/doc/%1/copyright").arg(library.package));
    if (text.isEmpty()) {
        static const QRegularExpression firstId(QStringLiteral("^[A-Za-z0-9.+-]+"));
        const QString id = firstId.match(library.licence).captured();
        text = readTextFile(QStringLiteral("/usr/share/common-licenses/%1").arg(id));
    }
    if (text.isEmpty())
        throw failure(QStringLiteral("no copyright text for %1").arg(library.package));
    return printable(text);
}

void writePdf(const QList<AcknowledgedLibrary> &libraries, const QString &outputPath)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);

    cursor.setBlockFormat(spacedBlock(0, 12));
    cursor.insertText(QStringLiteral("Acknowledgements"), textFormat(22, true));
    cursor.insertBlock(spacedBlock(0, 6));
    cursor.insertText(QStringLiteral("Quobble is built on the open-source libraries below. Each section names a library, "
                                     "the Debian package and upstream version Quobble was built and tested with, its "
                                     "licence (as an SPDX expression) and home page, followed by the copyright and "
                                     "licence text the package ships."),
                      textFormat(10));

    // Libraries from one source package share one copyright file: print it once.
    QHash<QByteArray, QString> printedBy;
    for (const AcknowledgedLibrary &library : libraries) {
        const QString version = upstreamVersion(installedVersion(library.package));
        const QString text = licenceText(library);
        const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);

        cursor.insertBlock(spacedBlock(18, 4));
        cursor.insertText(library.name + u' ' + version, textFormat(14, true));
        const QList<std::pair<QString, QString>> facts{{QStringLiteral("Debian package"), library.package},
                                                       {QStringLiteral("Licence"), library.licence},
                                                       {QStringLiteral("Home page"), library.homePage}};
        for (const auto &[label, value] : facts) {
            cursor.insertBlock(spacedBlock(0, 1));
            cursor.insertText(label + QStringLiteral(": "), textFormat(10, true));
            cursor.insertText(value, textFormat(10));
        }
        cursor.insertBlock(spacedBlock(6));
        // A repeated text gets a one-line reference to the library that printed it, and the loop
        // moves on.
        if (const auto it = printedBy.constFind(digest); it != printedBy.constEnd()) {
            cursor.insertText(QStringLiteral("Copyright and licence: as printed for %1 above.").arg(*it), textFormat(10));
            continue;
        }
        printedBy.insert(digest, library.name);
        // One block with line separators: a block per line would repeat the paragraph spacing.
        cursor.insertText(QString(text).replace(u'\n', QChar::LineSeparator), textFormat(7, false, true));
    }

    QPdfWriter writer(outputPath);
    writer.setTitle(QStringLiteral("Acknowledgements"));
    writer.setCreator(QStringLiteral("Quobble"));
    // A4 portrait with 18 mm margins on every side.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                     QPageLayout::Millimeter));
    document.print(&writer);
}

} // namespace Acknowledgements
