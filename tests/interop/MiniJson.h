// Just enough JSON to read what read-tables.mjs prints: objects, arrays, strings, integers,
// true, false and null. Numbers with a fraction or exponent are kept as text.
#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet::interop {

// A parsed value as a tagged record: kind says which of flag, integer, text, items or members
// holds it, and the others stay at their defaults. Members sit in a std::map, so they come back in
// key order, and a key repeated in the text keeps only its last value.
struct Json {
    enum class Kind { Null, Bool, Integer, OtherNumber, String, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    std::int64_t integer = 0;
    std::string text;  // strings, and numbers that are not integers
    std::vector<Json> items;
    std::map<std::string, Json> members;

    // Looks a member up with map::at, so a missing key, or any value that is not an object, throws
    // std::out_of_range instead of giving null.
    const Json& operator[](const std::string& key) const { return members.at(key); }
};

class JsonParser {
public:
    // Reads one value and then allows only whitespace after it, so "1 2" or "{}x" give nullopt;
    // every failure gives nullopt with no position or reason.
    static std::optional<Json> parse(std::string_view text)
    {
        JsonParser parser(text);
        Json value;
        if (!parser.value(value))
            return std::nullopt;
        parser.space();
        if (parser.m_at != text.size())
            return std::nullopt;
        return value;
    }

private:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    void space()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' ||
                                        m_text[m_at] == '\t'))
            ++m_at;
    }

    // Advances past word only on a match; substr stops at the text end, so a word running past the
    // end simply fails to match.
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    bool value(Json& out)
    {
        space();
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '{')
            return object(out);
        if (c == '[')
            return array(out);
        if (c == '"') {
            out.kind = Json::Kind::String;
            return string(out.text);
        }
        // Keywords are tried before numbers, so anything that starts with no bracket, quote or
        // keyword falls to number, which fails if no number characters follow.
        if (literal("null")) {
            out.kind = Json::Kind::Null;
            return true;
        }
        if (literal("true") || literal("false")) {
            out.kind = Json::Kind::Bool;
            out.flag = m_text[m_at - 2] == 'u';  // tr(u)e, fal(s)e
            return true;
        }
        return number(out);
    }

    // Takes the longest run of sign, digit, point and exponent characters without checking JSON
    // number grammar, then keeps it as Integer only when from_chars reads the whole run as an
    // int64.
    bool number(Json& out)
    {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && std::string_view("+-0123456789.eE").find(m_text[m_at]) != std::string_view::npos)
            ++m_at;
        const std::string_view digits = m_text.substr(start, m_at - start);
        if (digits.empty())
            return false;
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // A run from_chars cannot read whole stays as text: "1.5" stops at the point,
        // "20000000000000000000" is out of range, and "+5" fails because from_chars takes no
        // leading plus.
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            out.kind = Json::Kind::Integer;
            out.integer = n;
        } else {
            out.kind = Json::Kind::OtherNumber;
            out.text = std::string(digits);
        }
        return true;
    }

    // Encodes one code point as one to four UTF-8 bytes chosen by range; U+20AC gives 0xE2 0x82
    // 0xAC.
    static void appendUtf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Reads exactly four hex digits, either case, and leaves the cursor where it was when fewer
    // remain or any of the four is not a hex digit.
    bool hex4(char32_t& out)
    {
        if (m_at + 4 > m_text.size())
            return false;
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(m_text.data() + m_at, m_text.data() + m_at + 4, v, 16);
        if (ec != std::errc() || end != m_text.data() + m_at + 4)
            return false;
        m_at += 4;
        out = v;
        return true;
    }

    // Expects the cursor on the opening quote and leaves it after the closing one. Bytes other
    // than a backslash are copied as they are, so UTF-8 in the input passes through unchanged;
    // text that ends before a closing quote fails.
    bool string(std::string& out)
    {
        ++m_at;  // opening quote
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char e = m_text[m_at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t c1 = 0;
                if (!hex4(c1))
                    return false;
                if (c1 >= 0xD800 && c1 < 0xDC00 && literal("\\u")) {
                    char32_t c2 = 0;
                    if (!hex4(c2))
                        return false;
                    c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                }
                appendUtf8(out, c1);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    // Expects the cursor on the opening bracket. After each item only a closing bracket or a comma
    // may follow; a trailing comma fails because value finds nothing it can read at the bracket.
    bool array(Json& out)
    {
        out.kind = Json::Kind::Array;
        ++m_at;
        space();
        if (literal("]"))
            return true;
        for (;;) {
            Json item;
            if (!value(item))
                return false;
            out.items.push_back(std::move(item));
            space();
            if (literal("]"))
                return true;
            if (!literal(","))
                return false;
        }
    }

    // Same shape as array, but each member needs a quoted key, a colon, then a value.
    bool object(Json& out)
    {
        out.kind = Json::Kind::Object;
        ++m_at;
        space();
        if (literal("}"))
            return true;
        for (;;) {
            space();
            std::string key;
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !string(key))
                return false;
            space();
            if (!literal(":"))
                return false;
            Json item;
            if (!value(item))
                return false;
            out.members[key] = std::move(item);
            space();
            if (literal("}"))
                return true;
            if (!literal(","))
                return false;
        }
    }

    // A view only: the text given to parse must stay alive for that call, which is the parser's
    // whole life.
    std::string_view m_text;
    // Offset of the next unread character; the helpers move it forward and never back.
    std::size_t m_at = 0;
};

}  // namespace vantrel::jet::interop
