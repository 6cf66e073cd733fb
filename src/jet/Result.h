// Errors and results of the database layer. Nothing throws across its interface: every call that
// can fail returns a Result holding either its value or an Error that says what failed and where.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vantrel::jet {

enum class ErrorCode {
    Io,            // the file could not be opened, read, written or replaced
    NotJet3,       // not a database, or a database of another version
    Password,      // the database has a password
    Corrupt,       // an inconsistency in the file
    NoSuchTable,   // no user table of that name
    Invalid,       // the caller's tables or rows cannot be written (name, type, range, length)
    TooLarge,      // the database would exceed what the writer's layout holds
    FileTooLarge,  // the file is larger than the reader takes
    TooManyRows,   // a table holds more rows than the caller allows
    OverBudget,    // a table would take more cells or text than the caller allows
    OutOfMemory,   // memory ran out; nothing was read or built
};

struct Error {
    ErrorCode code;
    std::string message;  // names the file, table, column, row or page
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return *std::get_if<0>(&m_state); }
    const T& value() const& { return *std::get_if<0>(&m_state); }
    T&& value() && { return std::move(*std::get_if<0>(&m_state)); }
    T* operator->() { return std::get_if<0>(&m_state); }
    const T* operator->() const { return std::get_if<0>(&m_state); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only when !ok().
    const Error& error() const { return *std::get_if<1>(&m_state); }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

private:
    Error m_error{ErrorCode::Io, {}};
    bool m_failed = false;
};

}  // namespace vantrel::jet
