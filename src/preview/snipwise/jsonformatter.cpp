#include "preview/snipwise/jsonformatter.h"

#include "preview/snipwise/jsonscanner.h"

#include <algorithm>

namespace {

// Counts the output, giving up as soon as it passes the limit (deep nesting grows
// quadratically when indented, so the limit is reached long before the text ends).
class CountingWriter
{
public:
    explicit CountingWriter(qsizetype limit) : m_limit(limit) {}
    void put(char16_t) { m_size += 1; }
    void put(QStringView text) { m_size += text.size(); }
    void indent(qsizetype spaces) { m_size += spaces; }
    bool full() const { return m_size > m_limit; }
    qsizetype size() const { return m_size; }

private:
    qsizetype m_limit;
    qsizetype m_size = 0;
};

// Writes into storage sized beforehand by a CountingWriter.
class BufferWriter
{
public:
    explicit BufferWriter(char16_t *out) : m_out(out) {}
    void put(char16_t c) { *m_out++ = c; }
    void put(QStringView text) { m_out = std::copy(text.utf16(), text.utf16() + text.size(), m_out); }
    void indent(qsizetype spaces) { m_out = std::fill_n(m_out, spaces, u' '); }
    bool full() const { return false; }
    char16_t *position() const { return m_out; }

private:
    char16_t *m_out;
};

enum class Outcome { Done, Invalid, TooLarge };

// One pass over the text; the same code counts and writes, so the two cannot disagree.
template <typename Writer>
Outcome write(QStringView json, bool pretty, Writer &writer, QString *error)
{
    JsonScanner scanner(json);
    qsizetype depth = 0;
    bool emptyContainer = false; // the innermost open container has no element yet
    bool afterKey = false;       // the next value follows its key on the same line

    // Before an element or a key: the comma, then in pretty style a line break and indent.
    const auto separate = [&] {
        if (afterKey) {
            afterKey = false;
            return;
        }
        if (depth == 0)
            return;
        if (!emptyContainer)
            writer.put(u',');
        emptyContainer = false;
        if (pretty) {
            writer.put(u'\n');
            writer.indent(depth * 2);
        }
    };
    const auto open = [&](char16_t bracket) {
        separate();
        writer.put(bracket);
        ++depth;
        emptyContainer = true;
    };
    const auto close = [&](char16_t bracket) {
        --depth;
        if (pretty && !emptyContainer) {
            writer.put(u'\n');
            writer.indent(depth * 2);
        }
        writer.put(bracket);
        emptyContainer = false; // the enclosing container now has this element
    };

    for (;;) {
        switch (scanner.next()) {
        case JsonScanner::Event::BeginObject:
            open(u'{');
            break;
        case JsonScanner::Event::BeginArray:
            open(u'[');
            break;
        case JsonScanner::Event::EndObject:
            close(u'}');
            break;
        case JsonScanner::Event::EndArray:
            close(u']');
            break;
        case JsonScanner::Event::Key:
            separate();
            writer.put(scanner.token());
            writer.put(u':');
            if (pretty)
                writer.put(u' ');
            afterKey = true;
            break;
        case JsonScanner::Event::Value:
            separate();
            writer.put(scanner.token());
            break;
        case JsonScanner::Event::End:
            return Outcome::Done;
        case JsonScanner::Event::Error:
            if (error)
                *error = scanner.errorDescription();
            return Outcome::Invalid;
        }
        if (writer.full())
            return Outcome::TooLarge;
    }
}

} // namespace

Result<QString> JsonFormatter::format(QStringView json, Style style, qsizetype maxOutputSize)
{
    const bool pretty = style == Style::Pretty;
    QString error;
    CountingWriter counter(maxOutputSize);
    switch (write(json, pretty, counter, &error)) {
    case Outcome::Invalid:
        return Result<QString>::failure(error);
    case Outcome::TooLarge:
        // Counting stopped early; text that is not JSON at all is reported as such.
        if (!JsonScanner::isValid(json, &error))
            return Result<QString>::failure(error);
        return Result<QString>::failure(outputTooLargeError());
    case Outcome::Done:
        break;
    }

    QString output(counter.size(), Qt::Uninitialized);
    BufferWriter writer(reinterpret_cast<char16_t *>(output.data()));
    write(json, pretty, writer, nullptr);
    Q_ASSERT(writer.position() == reinterpret_cast<const char16_t *>(output.constData()) + output.size());
    return output;
}
