#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// A strict JSON (RFC 8259) tokenizer and validator over UTF-16 text, without a tree and
// without recursion. It hands out the structure as events and string and number tokens
// exactly as written, so that a formatter can keep key order, duplicate keys and number
// spellings. The nesting depth is bounded; deeper text is reported as an error.
class JsonScanner
{
public:
    enum class Event { BeginObject, EndObject, BeginArray, EndArray, Key, Value, End, Error };

    static constexpr int maxDepth = 10000;

    explicit JsonScanner(QStringView text);

    // The next event; after End or Error it keeps returning that.
    Event next();

    // For Key and Value: the token as written (strings with their quotes and escapes).
    QStringView token() const { return m_token; }
    // Containers open after the last event.
    int depth() const { return int(m_stack.size()); }

    // After Error: what went wrong and where, in UTF-16 code units from the start.
    // Never contains any of the text itself.
    QString errorDescription() const;
    qsizetype errorOffset() const { return m_errorOffset; }

    // Runs the scanner to the end.
    static bool isValid(QStringView text, QString *errorDescription = nullptr);

private:
    enum class State { Value, ValueOrEndArray, Key, KeyOrEndObject, Colon, AfterValue, Done };
    enum class Failure { None, UnexpectedEnd, UnexpectedCharacter, InvalidNumber, InvalidEscape,
                         ControlCharacter, TooDeep, TrailingContent };

    Event fail(Failure failure, qsizetype offset);
    Event beginContainer(char kind);
    Event endContainer();
    bool scanString();
    bool scanNumber();
    bool scanLiteral(QStringView word);
    void skipWhitespace();

    const char16_t *m_begin;
    const char16_t *m_pos;
    const char16_t *m_end;
    State m_state = State::Value;
    std::vector<char> m_stack; // '{' or '[' per open container
    QStringView m_token;
    Failure m_failure = Failure::None;
    qsizetype m_errorOffset = -1;
};
