// One cell of a table. A null is explicit and distinct from an empty text; a cell of a type the
// reader does not decode (Memo, OLE, Double, ...) is "not decoded", never mistaken for a null.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace vantrel::jet {

class Value {
public:
    struct NotDecoded {
        bool operator==(const NotDecoded&) const = default;
    };

    Value() = default;  // null
    Value(std::int32_t number) : m_data(number) {}
    Value(bool flag) : m_data(flag) {}
    Value(std::string text) : m_data(std::move(text)) {}
    Value(const char* text) : m_data(std::string(text)) {}
    Value(NotDecoded) : m_data(NotDecoded{}) {}

    static Value null() { return Value(); }
    static Value notDecoded() { return Value(NotDecoded{}); }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isNumber() const { return std::holds_alternative<std::int32_t>(m_data); }
    bool isBool() const { return std::holds_alternative<bool>(m_data); }
    bool isText() const { return std::holds_alternative<std::string>(m_data); }
    bool isNotDecoded() const { return std::holds_alternative<NotDecoded>(m_data); }

    // Each only when the matching is...() holds.
    std::int32_t number() const { return *std::get_if<std::int32_t>(&m_data); }
    bool flag() const { return *std::get_if<bool>(&m_data); }
    const std::string& text() const { return *std::get_if<std::string>(&m_data); }

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::int32_t, bool, std::string, NotDecoded> m_data;
};

}  // namespace vantrel::jet
