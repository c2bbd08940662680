/*
 * Turns a JSON description text into a tree of JsonValue, each value carrying the line the parser
 * was on when it reached it. Every error becomes a LabError of the form "file:line: what".
 * ParseJson runs nlohmann's SAX parser over TrackingIterator, which writes each read position into
 * Builder's cursor_. Builder's callbacks create values and place them under the innermost open
 * list or object on its stack, using the key held in pendingKey_. Texts and keys are converted
 * from UTF-8; duplicate fields, nesting deeper than kMaxDepth and whole numbers above INT64_MAX
 * are refused.
 */
#include "LabJson.h"

#include "LabError.h"
#include "LabText.h"

#include <nlohmann/json.hpp>

#include <iterator>

namespace lab {

namespace {

// Far more than any description needs; a deeper one is refused rather than built,
// since the value tree is freed recursively.
constexpr std::size_t kMaxDepth = 64;

// An input iterator over the text that publishes how far the parser has read,
// so that every value can be given the line it ends on.
struct TrackingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    // Points at Builder::cursor_. Each increment publishes the new position there, so CurrentLine
    // can tell how far the parser has read.
    const char** cursor = nullptr;

    reference operator*() const { return *p; }
    TrackingIterator& operator++() {
        ++p;
        *cursor = p;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++*this;
        return old;
    }
    // Only positions are compared: first and last share one cursor and differ only in p.
    bool operator==(const TrackingIterator& other) const { return p == other.p; }
};

class Builder {
public:
    using json = nlohmann::json;

    Builder(std::string_view text, const std::string& fileName)
        : text_(text), fileName_(fileName), cursor_(text.data()), counted_(text.data()) {}

    JsonValue Take() { return std::move(root_); }

    bool null() { return Add(JsonValue{}); }
    bool boolean(bool value) {
        JsonValue v;
        v.kind = JsonValue::Kind::Bool;
        v.boolean = value;
        return Add(std::move(v));
    }
    bool number_integer(json::number_integer_t value) {
        JsonValue v;
        v.kind = JsonValue::Kind::Integer;
        v.integer = value;
        // The double is filled as well, so an Integer value also carries its value as a number.
        v.number = static_cast<double>(value);
        return Add(std::move(v));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        // JsonValue holds whole numbers as signed 64-bit values, so 9223372036854775808 is refused
        // here instead of wrapping to a negative number.
        if (value > static_cast<json::number_unsigned_t>(INT64_MAX)) {
            Fail(CurrentLine(), "number too large");
        }
        return number_integer(static_cast<json::number_integer_t>(value));
    }
    bool number_float(json::number_float_t value, const std::string&) {
        JsonValue v;
        v.kind = JsonValue::Kind::Float;
        v.number = value;
        return Add(std::move(v));
    }
    // Description files are UTF-8; the program's texts are Windows-1252.
    bool string(std::string& value) {
        JsonValue v;
        v.kind = JsonValue::Kind::String;
        v.text = Utf8ToAnsi(value);
        return Add(std::move(v));
    }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) {
        JsonValue v;
        v.kind = JsonValue::Kind::Object;
        return Open(std::move(v));
    }
    bool key(std::string& utf8) {
        std::string name = Utf8ToAnsi(utf8);
        // A key only arrives inside an object, and that object is the innermost open container.
        // The check is a linear scan over the members placed so far.
        JsonValue* object = stack_.back();
        for (const auto& member : object->members) {
            if (member.first == name) {
                Fail(CurrentLine(), "duplicate field \"" + name + "\"");
            }
        }
        // Place moves this key into the next member, which leaves it empty again.
        pendingKey_ = std::move(name);
        return true;
    }
    bool end_object() {
        // Nothing is built on closing: the value was already placed when it opened.
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        JsonValue v;
        v.kind = JsonValue::Kind::Array;
        return Open(std::move(v));
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        std::string what = ex.what();
        // nlohmann's texts start with "[json.exception.parse_error.101] parse error at line 1,
        // column 2: ".
        auto colon = what.find(": ", what.find("parse error"));
        if (colon != std::string::npos) {
            what = what.substr(colon + 2);
        }
        // position counts the characters read, so position - 1 is the offending character, and 0
        // stays 0. LineOf rescans from the start, which costs nothing extra because this happens
        // at most once.
        Fail(LineOf(position == 0 ? 0 : position - 1), what);
        return false;
    }

private:
    [[noreturn]] void Fail(int line, const std::string& what) const {
        throw LabError(fileName_ + ":" + std::to_string(line) + ": " + what);
    }

    int LineOf(std::size_t offset) const {
        int line = 1;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
            }
        }
        return line;
    }

    // The line of the token just read: the parser may have looked one character
    // past it (a number is ended by the next character), so step back over that.
    int CurrentLine() {
        // counted_ only moves forward, so every character is checked for a newline only once over
        // the whole parse.
        while (counted_ < cursor_) {
            if (*counted_++ == '\n') {
                ++line_;
            }
        }
        int line = line_;
        const char* p = cursor_;
        // For example, in "1\n}" the number ends only when the parser reads the newline; line_ is
        // then 2, and stepping back over that newline gives 1. The step-back uses a local pointer,
        // so counted_ and line_ stay as they are.
        while (p > text_.data() &&
               (p[-1] == ' ' || p[-1] == '\t' || p[-1] == '\r' || p[-1] == '\n' || p[-1] == ',' ||
                p[-1] == '}' || p[-1] == ']')) {
            if (p[-1] == '\n') {
                --line;
            }
            --p;
        }
        return line;
    }

    // The returned pointer stays valid while it is on stack_, because new values are only appended
    // to the innermost open container. A reallocation there moves only closed siblings, never an
    // ancestor that stack_ points into.
    JsonValue* Place(JsonValue value) {
        value.line = CurrentLine();
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue* parent = stack_.back();
        if (parent->kind == JsonValue::Kind::Array) {
            parent->items.push_back(std::move(value));
            return &parent->items.back();
        }
        parent->members.push_back(JsonMember{std::move(pendingKey_), std::move(value)});
        return &parent->members.back().second;
    }
    bool Add(JsonValue value) {
        Place(std::move(value));
        return true;
    }
    bool Open(JsonValue value) {
        // The check comes before the push, so at most kMaxDepth containers are open at once; the
        // next opening throws.
        if (stack_.size() == kMaxDepth) {
            Fail(CurrentLine(),
                 "lists and objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        stack_.push_back(Place(std::move(value)));
        return true;
    }

public:
    const char** Cursor() { return &cursor_; }

private:
    std::string_view text_;
    const std::string& fileName_;
    const char* cursor_;
    const char* counted_;
    int line_ = 1;
    JsonValue root_;
    std::vector<JsonValue*> stack_;
    std::string pendingKey_;
};

} // namespace

const JsonValue* JsonValue::Find(std::string_view name) const {
    for (const auto& member : members) {
        if (member.first == name) {
            return &member.second;
        }
    }
    return nullptr;
}

const char* JsonValue::KindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "true or false";
    case Kind::Integer:
        return "a whole number";
    case Kind::Float:
        return "a number";
    case Kind::String:
        return "a text";
    case Kind::Array:
        return "a list";
    case Kind::Object:
        return "an object";
    }
    // Reached only for a value outside the listed kinds.
    return "?";
}

JsonValue ParseJson(std::string_view text, const std::string& fileName) {
    Builder builder(text, fileName);
    TrackingIterator first{text.data(), builder.Cursor()};
    TrackingIterator last{text.data() + text.size(), builder.Cursor()};
    // Comments are allowed: a hand-written lab is easier to read with them.
    nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true,
                              true);
    // Any error has already left as a LabError thrown from a callback, so the result of sax_parse
    // is not checked. Take then moves the finished tree out of the Builder.
    return builder.Take();
}

} // namespace lab
