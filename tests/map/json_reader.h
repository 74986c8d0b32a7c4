// A small JSON reader for the tests: objects, arrays, strings (with the common escapes), numbers,
// true, false and null, into one value type. Throws std::runtime_error on anything else, so that a
// malformed document fails the test that reads it.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testjson {

struct Value;
using Object = std::map<std::string, Value>;
using Array = std::vector<Value>;

// Containers are held through shared_ptr because Value is still incomplete inside its own
// definition. Copying a Value therefore shares its array or object instead of cloning it. A
// default-made Value holds nullptr, the same as a JSON null.
struct Value {
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> data;

    // The typed accessors throw std::bad_variant_access when the value is of another kind; that is
    // not a std::runtime_error. The reference stays good only while some Value still holds the
    // container.
    const Object& AsObject() const { return *std::get<std::shared_ptr<Object>>(data); }
    const Array& AsArray() const { return *std::get<std::shared_ptr<Array>>(data); }
    const std::string& AsString() const { return std::get<std::string>(data); }
    double AsNumber() const { return std::get<double>(data); }
    // Unlike std::map's operator[], a lookup does not insert: a missing key throws and names
    // itself in the message.
    const Value& operator[](const std::string& key) const {
        const Object& object = AsObject();
        const auto found = object.find(key);
        if (found == object.end()) throw std::runtime_error("no member " + key);
        return found->second;
    }
};

// Recursive descent over one cursor, at_, which moves only forward; nested values call Read again.
// The text is viewed, not copied, so its characters must outlive the Reader.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Only blanks may follow the value: "1 2" stops with at_ at 2, short of the size 3, and fails.
    Value Document() {
        Value value = Read();
        Blanks();
        if (at_ != text_.size()) Fail("text after the value");
        return value;
    }

  private:
    // The position is the cursor's zero-based byte offset, which can already be one past the
    // offending character.
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("JSON: " + why + " at " + std::to_string(at_));
    }
    // The cast keeps bytes above 0x7F from reaching isspace as negative values, which would be
    // undefined.
    void Blanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Blanks are skipped even when the answer is false; only a match consumes a character.
    bool Take(char c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) Fail(std::string("expected ") + c);
    }
    // The loop stops on the closing quote, so the last Expect skips no blanks of the string. If
    // the text ran out instead, that Expect fails.
    std::string String() {
        Expect('"');
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            // Tested on the raw byte before escapes are replaced, so a written \n passes while a
            // bare line break fails.
            if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
            if (c == '\\') {
                if (at_ >= text_.size()) Fail("escape at the end");
                switch (text_[at_++]) {
                    case '"': c = '"'; break;
                    case '\\': c = '\\'; break;
                    case '/': c = '/'; break;
                    case 'n': c = '\n'; break;
                    case 't': c = '\t'; break;
                    default: Fail("unknown escape");
                }
            }
            out.push_back(c);
        }
        Expect('"');
        return out;
    }
    Value Read() {
        Blanks();
        if (at_ >= text_.size()) Fail("no value");
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            auto object = std::make_shared<Object>();
            if (!Take('}')) {
                // A comma commits to another member, so {"a":1,} fails for want of a quote. When a
                // key is repeated, the later value replaces the earlier.
                do {
                    Blanks();
                    std::string key = String();
                    Expect(':');
                    (*object)[key] = Read();
                } while (Take(','));
                Expect('}');
            }
            return {object};
        }
        if (c == '[') {
            ++at_;
            auto array = std::make_shared<Array>();
            if (!Take(']')) {
                // After a comma a value must follow: in [1,] the bracket falls through to the
                // number branch and fails there.
                do array->push_back(Read());
                while (Take(','));
                Expect(']');
            }
            return {array};
        }
        if (c == '"') return {String()};
        // Only the word's own length is compared, so "truex" yields true and leaves the x for the
        // caller to reject. Near the end of the text substr just returns fewer characters, which
        // do not match.
        for (const auto& [word, value] :
             {std::pair<std::string_view, Value>{"true", {true}}, {"false", {false}}, {"null", {nullptr}}})
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return value;
            }
        // A number as JSON writes it: no leading +, no leading point, digits after a point.
        const std::size_t start = at_;
        // Whatever matched nothing above lands here, so a stray letter is reported as a number
        // without digits. The index is in range because Read checked it on entry.
        if (text_[at_] == '-') ++at_;
        // Demands at least one digit at each call, which is what rejects "-", "1." and "1e".
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
            if (at_ == from) Fail("a number without digits");
        };
        digits();
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            digits();
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            digits();
        }
        // strtod reads the point in the C locale's way only under it; the number is read by hand.
        const std::string number(text_.substr(start, at_ - start));
        return {ParseNumber(number)};
    }
    // Relies on Read having checked the form, so it does no checks itself. For "-12.5e2" the whole
    // part gives 12, the fraction adds 5 * 0.1, two multiplications by ten give 1250, and the sign
    // is applied last.
    static double ParseNumber(const std::string& number) {
        std::size_t i = 0;
        const bool negative = number[i] == '-';
        if (negative) ++i;
        long double value = 0;
        for (; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])); ++i)
            value = value * 10 + (number[i] - '0');
        if (i < number.size() && number[i] == '.') {
            long double scale = 1;
            for (++i; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])); ++i) {
                scale /= 10;
                value += (number[i] - '0') * scale;
            }
        }
        if (i < number.size()) {
            // Here i can only stand on the e or E, so i + 1 is the exponent's sign or first digit;
            // atoi takes either sign.
            const int exponent = std::atoi(number.c_str() + i + 1);
            for (int e = 0; e < std::abs(exponent); ++e) value = exponent < 0 ? value / 10 : value * 10;
        }
        return static_cast<double>(negative ? -value : value);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The text need only last for this call, since strings and keys are copied into the result.
inline Value Parse(std::string_view text) { return Reader(text).Document(); }

}  // namespace testjson
