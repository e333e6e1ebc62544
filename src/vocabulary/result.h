#pragma once

#include <QString>
#include <utility>
#include <variant>

// A value or the description of why there is none (a store error, say).
template <typename T>
class Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    static Result failure(QString error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<0>(m_state); }
    T &value() { return std::get<0>(m_state); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    QString error() const { return ok() ? QString() : std::get<1>(m_state); }

private:
    template <size_t I, typename V>
    Result(std::in_place_index_t<I> tag, V &&v) : m_state(tag, std::forward<V>(v)) {}
    std::variant<T, QString> m_state;
};

// Success or an error description, for operations without a value.
class Status
{
public:
    Status() = default;
    static Status failure(QString error) { Status s; s.m_error = std::move(error); s.m_ok = false; return s; }
    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    QString error() const { return m_error; }

private:
    bool m_ok = true;
    QString m_error;
};
