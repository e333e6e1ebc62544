/*
 * Implements a pull tokenizer. Each next() call skips whitespace, consumes structure and returns
 * one event. m_state records what the grammar allows next, and m_stack records the open
 * containers. Commas and colons are consumed silently inside the loop, so only brackets, keys,
 * values, End and Error surface as events. Every failure goes through fail(), which records a kind
 * and an offset and then stops the scanner. Tokens point into the caller's text, so that text must
 * outlive their use.
 */
#include "preview/snipwise/jsonscanner.h"

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// Error offsets are distances from m_begin in UTF-16 code units.
JsonScanner::JsonScanner(QStringView text)
    : m_begin(text.utf16()), m_pos(text.utf16()), m_end(text.utf16() + text.size())
{
}

QString JsonScanner::errorDescription() const
{
    QString kind;
    switch (m_failure) {
    case Failure::None: return QString();
    case Failure::UnexpectedEnd: kind = QStringLiteral("unexpected end of text"); break;
    case Failure::UnexpectedCharacter: kind = QStringLiteral("unexpected character"); break;
    case Failure::InvalidNumber: kind = QStringLiteral("invalid number"); break;
    case Failure::InvalidEscape: kind = QStringLiteral("invalid escape sequence"); break;
    case Failure::ControlCharacter: kind = QStringLiteral("unescaped control character in string"); break;
    case Failure::TooDeep: kind = QStringLiteral("nesting deeper than %1 levels").arg(maxDepth); break;
    case Failure::TrailingContent: kind = QStringLiteral("unexpected content after the document"); break;
    }
    // Example: "[1,]" yields "unexpected character at offset 3", which points at the "]".
    return kind + QStringLiteral(" at offset ") + QString::number(m_errorOffset);
}

bool JsonScanner::isValid(QStringView text, QString *errorDescription)
{
    JsonScanner scanner(text);
    // The loop ends because every event other than End and Error consumes at least one code unit.
    for (;;) {
        switch (scanner.next()) {
        case Event::End:
            return true;
        case Event::Error:
            if (errorDescription)
                *errorDescription = scanner.errorDescription();
            return false;
        default:
            break;
        }
    }
}

JsonScanner::Event JsonScanner::fail(Failure failure, qsizetype offset)
{
    m_failure = failure;
    m_errorOffset = offset;
    m_state = State::Done;
    return Event::Error;
}

void JsonScanner::skipWhitespace()
{
    while (m_pos != m_end && (*m_pos == u' ' || *m_pos == u'\n' || *m_pos == u'\r' || *m_pos == u'\t'))
        ++m_pos;
}

JsonScanner::Event JsonScanner::beginContainer(char kind)
{
    // Checked before pushing, so at most maxDepth containers are open. The next opening bracket
    // fails at its own offset.
    if (m_stack.size() >= size_t(maxDepth))
        return fail(Failure::TooDeep, m_pos - m_begin);
    m_stack.push_back(kind);
    ++m_pos;
    m_state = kind == '{' ? State::KeyOrEndObject : State::ValueOrEndArray;
    return kind == '{' ? Event::BeginObject : Event::BeginArray;
}

JsonScanner::Event JsonScanner::endContainer()
{
    // Reached only after a matching top of stack has been checked, or right after a container was
    // opened, so the stack is never empty here.
    const char kind = m_stack.back();
    m_stack.pop_back();
    ++m_pos;
    m_state = State::AfterValue;
    return kind == '{' ? Event::EndObject : Event::EndArray;
}

JsonScanner::Event JsonScanner::next()
{
    // Failure is sticky: once an error occurs, every later call returns Error without reading the
    // text.
    if (m_failure != Failure::None)
        return Event::Error;
    for (;;) {
        skipWhitespace();
        if (m_pos == m_end) {
            // Only a completed top-level value ends cleanly. Empty or whitespace-only text fails
            // with UnexpectedEnd, because the initial state is Value.
            if (m_state == State::AfterValue && m_stack.empty()) {
                m_state = State::Done;
                return Event::End;
            }
            // Once End has been returned, further calls keep returning End.
            if (m_state == State::Done)
                return Event::End;
            return fail(Failure::UnexpectedEnd, m_pos - m_begin);
        }
        const char16_t c = *m_pos;
        const qsizetype offset = m_pos - m_begin;
        switch (m_state) {
        case State::Done:
            return Event::End;

        case State::AfterValue:
            // A second top-level value, as in "1 2", fails here with TrailingContent at the "2".
            if (m_stack.empty())
                return fail(Failure::TrailingContent, offset);
            if (c == u',') {
                ++m_pos;
                // After a comma the Value and Key states are used, not the ...OrEnd states, so a
                // trailing comma before a closing bracket is rejected.
                m_state = m_stack.back() == '{' ? State::Key : State::Value;
                continue;
            }
            // The closing bracket must match the innermost container. In {"a":1] the "]" is an
            // unexpected character.
            if ((c == u'}' && m_stack.back() == '{') || (c == u']' && m_stack.back() == '['))
                return endContainer();
            return fail(Failure::UnexpectedCharacter, offset);

        case State::Colon:
            if (c != u':')
                return fail(Failure::UnexpectedCharacter, offset);
            ++m_pos;
            m_state = State::Value;
            continue;

        case State::KeyOrEndObject:
            if (c == u'}')
                return endContainer();
            // A key may also follow "{" directly, while after a comma only a key is accepted.
            [[fallthrough]];
        case State::Key:
            if (c != u'"')
                return fail(Failure::UnexpectedCharacter, offset);
            if (!scanString())
                return Event::Error;
            m_state = State::Colon;
            return Event::Key;

        case State::ValueOrEndArray:
            if (c == u']')
                return endContainer();
            [[fallthrough]];
        case State::Value:
            switch (c) {
            case u'{':
                return beginContainer('{');
            case u'[':
                return beginContainer('[');
            case u'"':
                if (!scanString())
                    return Event::Error;
                break;
            case u't':
                if (!scanLiteral(u"true"))
                    return Event::Error;
                break;
            case u'f':
                if (!scanLiteral(u"false"))
                    return Event::Error;
                break;
            case u'n':
                if (!scanLiteral(u"null"))
                    return Event::Error;
                break;
            default:
                // Anything else must start a number, and scanNumber checks the rest of its
                // grammar.
                if (c != u'-' && !isDigit(c))
                    return fail(Failure::UnexpectedCharacter, offset);
                if (!scanNumber())
                    return Event::Error;
                break;
            }
            // Strings, literals and numbers have all set m_token by this point.
            m_state = State::AfterValue;
            return Event::Value;
        }
    }
}

bool JsonScanner::scanString()
{
    const char16_t *start = m_pos;
    // On success, m_token spans from the opening quote to the closing one, with escapes kept and
    // not decoded.
    ++m_pos; // opening quote
    for (;;) {
        // Plain characters: everything but the quote, the backslash and U+0000..U+001F.
        while (m_pos != m_end && *m_pos != u'"' && *m_pos != u'\\' && *m_pos >= 0x20)
            ++m_pos;
        if (m_pos == m_end) {
            fail(Failure::UnexpectedEnd, m_pos - m_begin);
            return false;
        }
        const char16_t c = *m_pos;
        if (c == u'"') {
            ++m_pos;
            m_token = QStringView(start, m_pos);
            return true;
        }
        // Raw code units below 0x20 must be escaped, so a literal newline inside a string fails
        // here.
        if (c < 0x20) {
            fail(Failure::ControlCharacter, m_pos - m_begin);
            return false;
        }
        // Backslash.
        const qsizetype escapeOffset = m_pos - m_begin;
        ++m_pos;
        if (m_pos == m_end) {
            fail(Failure::UnexpectedEnd, m_pos - m_begin);
            return false;
        }
        switch (*m_pos) {
        case u'"': case u'\\': case u'/': case u'b': case u'f': case u'n': case u'r': case u't':
            ++m_pos;
            break;
        case u'u':
            ++m_pos;
            // Exactly four hex digits are required. The escaped value itself is not decoded or
            // checked.
            for (int i = 0; i < 4; ++i, ++m_pos) {
                if (m_pos == m_end) {
                    fail(Failure::UnexpectedEnd, m_pos - m_begin);
                    return false;
                }
                if (!isHexDigit(*m_pos)) {
                    // Escape errors point at the backslash, not at the bad digit.
                    fail(Failure::InvalidEscape, escapeOffset);
                    return false;
                }
            }
            break;
        default:
            fail(Failure::InvalidEscape, escapeOffset);
            return false;
        }
    }
}

bool JsonScanner::scanNumber()
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    const char16_t *start = m_pos;
    // A number cut off by the end of the text reports UnexpectedEnd at the end. Otherwise the
    // error is InvalidNumber at the number's first code unit, so "-x" points at the "-".
    const auto invalid = [this, start] {
        fail(m_pos == m_end ? Failure::UnexpectedEnd : Failure::InvalidNumber,
             (m_pos == m_end ? m_pos : start) - m_begin);
        return false;
    };
    if (*m_pos == u'-')
        ++m_pos;
    if (m_pos == m_end || !isDigit(*m_pos))
        return invalid();
    // A leading zero takes no more integer digits: "0" stands alone, and "012" is rejected by the
    // digit check further down.
    if (*m_pos == u'0') {
        ++m_pos;
    } else {
        while (m_pos != m_end && isDigit(*m_pos))
            ++m_pos;
    }
    if (m_pos != m_end && *m_pos == u'.') {
        ++m_pos;
        if (m_pos == m_end || !isDigit(*m_pos))
            return invalid();
        while (m_pos != m_end && isDigit(*m_pos))
            ++m_pos;
    }
    if (m_pos != m_end && (*m_pos == u'e' || *m_pos == u'E')) {
        ++m_pos;
        if (m_pos != m_end && (*m_pos == u'+' || *m_pos == u'-'))
            ++m_pos;
        if (m_pos == m_end || !isDigit(*m_pos))
            return invalid();
        while (m_pos != m_end && isDigit(*m_pos))
            ++m_pos;
    }
    // "01" or "1x": a number must be followed by a delimiter, which the caller checks;
    // a digit right after a leading zero is caught here so the error names the number.
    if (m_pos != m_end && isDigit(*m_pos))
        return invalid();
    m_token = QStringView(start, m_pos);
    return true;
}

bool JsonScanner::scanLiteral(QStringView word)
{
    // A short or misspelled word such as "nul" fails at its first letter. "truex" passes here, and
    // its "x" is rejected as the next token.
    if (m_end - m_pos < word.size() || QStringView(m_pos, word.size()) != word) {
        fail(Failure::UnexpectedCharacter, m_pos - m_begin);
        return false;
    }
    m_token = QStringView(m_pos, word.size());
    m_pos += word.size();
    return true;
}
