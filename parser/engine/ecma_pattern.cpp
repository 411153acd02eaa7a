#include "parser/engine/ecma_pattern.h"

#include <bitset>
#include <cstdio>
#include <vector>

namespace korvanto {
namespace sft {

namespace {

using ByteSet = std::bitset<256>;

constexpr char kCallout[] = "(?C)";
// Matches nothing; stands for a character no byte equals and for "[]". A
// group, so that a quantifier after it repeats it as a whole.
constexpr char kNoByte[] = "(?:(?!))";
constexpr int kByteCount = 256;
// PCRE2's largest repeat count.
constexpr long kMaxCount = 65535;
// Groups nested deeper, or more quantifiers stacked on one atom, are
// refused: PCRE2's default nesting limit, which also bounds the recursion
// here.
constexpr int kMaxNesting = 250;

// Names of the collating elements std::regex knows, in code order: the
// portable character set of POSIX, codes 0 to 127.
constexpr const char* kCollatingNames[128] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "alert", "backspace", "tab", "newline", "vertical-tab",
    "form-feed", "carriage-return", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN",
    "EM", "SUB", "ESC", "IS4", "IS3", "IS2", "IS1", "space", "exclamation-mark", "quotation-mark",
    "number-sign", "dollar-sign", "percent-sign", "ampersand", "apostrophe", "left-parenthesis",
    "right-parenthesis", "asterisk", "plus-sign", "comma", "hyphen", "period", "slash", "zero", "one", "two",
    "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less-than-sign",
    "equals-sign", "greater-than-sign", "question-mark", "commercial-at", "A", "B", "C", "D", "E", "F", "G", "H",
    "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "left-square-bracket", "backslash", "right-square-bracket", "circumflex", "underscore", "grave-accent", "a",
    "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "left-curly-bracket", "vertical-line", "right-curly-bracket", "tilde", "DEL",
};

ByteSet RangeSet(int low, int high) {
    ByteSet set;
    for (int c = low; c <= high && c < kByteCount; ++c) set.set(static_cast<size_t>(c));
    return set;
}

ByteSet DigitSet() { return RangeSet('0', '9'); }
ByteSet UpperSet() { return RangeSet('A', 'Z'); }
ByteSet LowerSet() { return RangeSet('a', 'z'); }
ByteSet AlnumSet() { return DigitSet() | UpperSet() | LowerSet(); }
ByteSet WordSet() { return AlnumSet() | RangeSet('_', '_'); }
// ECMAScript's white space within the bytes, less 0xA0: no encoding is
// read, and in UTF-8 text that byte is part of a longer character.
ByteSet SpaceSet() { return RangeSet('\t', '\r') | RangeSet(' ', ' '); }
ByteSet GraphSet() { return RangeSet(0x21, 0x7E); }

// The sets of the class names std::regex takes inside brackets ("[:alpha:]"),
// letter case ignored, as the "C" locale defines them.
bool NamedClassSet(std::string name, ByteSet& set) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const struct {
        const char* name;
        ByteSet set;
    } classes[] = {
        {"d", DigitSet()},
        {"w", WordSet()},
        {"s", SpaceSet()},
        {"alnum", AlnumSet()},
        {"alpha", UpperSet() | LowerSet()},
        {"blank", RangeSet(' ', ' ') | RangeSet('\t', '\t')},
        {"cntrl", RangeSet(0, 0x1F) | RangeSet(0x7F, 0x7F)},
        {"digit", DigitSet()},
        {"graph", GraphSet()},
        {"lower", LowerSet()},
        {"print", RangeSet(0x20, 0x7E)},
        {"punct", GraphSet() & ~AlnumSet()},
        {"space", SpaceSet()},
        {"upper", UpperSet()},
        {"xdigit", DigitSet() | RangeSet('A', 'F') | RangeSet('a', 'f')},
    };
    for (const auto& entry : classes) {
        if (name == entry.name) {
            set = entry.set;
            return true;
        }
    }
    return false;
}

int CollatingElement(const std::string& name) {
    for (int code = 0; code < 128; ++code)
        if (name == kCollatingNames[code]) return code;
    return -1;
}

int AsciiLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(int c) { return (c >= '0' && c <= '9') || IsAsciiLetter(static_cast<char>(c)); }

// The set of a class escape letter: \d \D \s \S \w \W.
bool ClassEscapeSet(char letter, ByteSet& set) {
    switch (letter) {
        case 'd': set = DigitSet(); return true;
        case 'D': set = ~DigitSet(); return true;
        case 's': set = SpaceSet(); return true;
        case 'S': set = ~SpaceSet(); return true;
        case 'w': set = WordSet(); return true;
        case 'W': set = ~WordSet(); return true;
        default: return false;
    }
}

std::string ByteText(int c) {
    if (IsAsciiAlnum(c)) return std::string(1, static_cast<char>(c));
    char text[8];
    std::snprintf(text, sizeof text, "\\x{%02x}", static_cast<unsigned>(c));
    return text;
}

// One character (a code up to 0xFFFF); codes above the bytes match nothing.
std::string CharText(int code) { return code < kByteCount ? ByteText(code) : std::string(kNoByte); }

std::string SetText(const ByteSet& set) {
    if (set.none()) return kNoByte;
    if (set.count() == 1) {
        for (int c = 0; c < kByteCount; ++c)
            if (set.test(static_cast<size_t>(c))) return ByteText(c);
    }
    std::string text = "[";
    for (int c = 0; c < kByteCount;) {
        if (!set.test(static_cast<size_t>(c))) {
            ++c;
            continue;
        }
        int end = c;
        while (end + 1 < kByteCount && set.test(static_cast<size_t>(end + 1))) ++end;
        text += ByteText(c);
        if (end > c) text += "-" + ByteText(end);
        c = end + 1;
    }
    return text + "]";
}

// One element of a bracket expression.
struct ClassToken {
    enum Kind { End, Dash, Char, Set } kind = End;
    int code = 0;            // Char
    bool collating = false;  // a Char named "[.name.]", which cannot end a range
    ByteSet set;             // Set
};

class Translator {
public:
    explicit Translator(const std::string& pattern) : in_(pattern) {}

    std::optional<std::string> Run() {
        out_ = kCallout;
        if (!Disjunction(0) || !AtEnd()) return std::nullopt;  // a ')' without '('
        return out_;
    }

private:
    bool AtEnd() const { return pos_ >= in_.size(); }
    char Peek() const { return in_[pos_]; }

    bool Disjunction(int depth) {
        if (!Alternative(depth)) return false;
        while (!AtEnd() && Peek() == '|') {
            ++pos_;
            out_ += '|';
            out_ += kCallout;
            if (!Alternative(depth)) return false;
        }
        return true;
    }

    bool Alternative(int depth) {
        while (!AtEnd() && Peek() != '|' && Peek() != ')')
            if (!Term(depth)) return false;
        return true;
    }

    // An assertion, or an atom with its quantifiers. Assertions take no
    // quantifier: the '*' after "^" starts a term, which nothing can.
    bool Term(int depth) {
        const size_t atomStart = out_.size();
        switch (Peek()) {
            case '^': ++pos_; out_ += '^'; return true;
            case '$': ++pos_; out_ += "\\z"; return true;
            case '*': case '+': case '?': case '{': return false;
            case '(': {
                bool assertion = false;
                if (!Group(depth, assertion)) return false;
                return assertion || Quantifiers(atomStart);
            }
            case '\\': {
                bool assertion = false;
                if (!Escape(assertion)) return false;
                return assertion || Quantifiers(atomStart);
            }
            case '[': {
                ByteSet set;
                if (!BracketExpression(set)) return false;
                out_ += SetText(set);
                return Quantifiers(atomStart);
            }
            case '.': ++pos_; out_ += SetText(~(RangeSet('\n', '\n') | RangeSet('\r', '\r'))); break;
            default: out_ += ByteText(static_cast<unsigned char>(in_[pos_++])); break;
        }
        return Quantifiers(atomStart);
    }

    bool Group(int depth, bool& assertion) {
        if (depth >= kMaxNesting) return false;
        ++pos_;
        int captured = 0;
        if (!AtEnd() && Peek() == '?') {
            if (pos_ + 1 >= in_.size()) return false;
            const char kind = in_[pos_ + 1];
            if (kind != ':' && kind != '=' && kind != '!') return false;  // "(?i)", "(?<n>", "(?<=", "(?>"...
            out_ += "(?";
            out_ += kind;
            assertion = kind != ':';
            pos_ += 2;
        } else {
            captured = static_cast<int>(closed_.size());
            closed_.push_back(false);
            out_ += '(';
        }
        if (!Disjunction(depth + 1) || AtEnd() || Peek() != ')') return false;
        ++pos_;
        out_ += ')';
        if (captured > 0) closed_[static_cast<size_t>(captured)] = true;
        return true;
    }

    bool Escape(bool& assertion) {
        ++pos_;
        if (AtEnd()) return false;
        const char c = in_[pos_++];
        ByteSet set;
        if (c == 'b' || c == 'B') {
            out_ += '\\';
            out_ += c;
            assertion = true;
        } else if (ClassEscapeSet(c, set)) {
            out_ += SetText(set);
        } else if (c >= '1' && c <= '9') {
            return BackReference(c);
        } else {
            int code = 0;
            if (!CharacterEscape(c, code)) return false;
            out_ += CharText(code);
        }
        return true;
    }

    // A back-reference takes every digit that follows and must name a group
    // that is closed by now, as std::regex requires.
    bool BackReference(char first) {
        long number = first - '0';
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            if (number < kMaxCount) number = number * 10 + (Peek() - '0');
            ++pos_;
        }
        if (number >= static_cast<long>(closed_.size()) || !closed_[static_cast<size_t>(number)]) return false;
        out_ += "\\g{" + std::to_string(number) + "}";
        return true;
    }

    // The escapes that stand for one character, the same inside and outside
    // a class; c is the byte after the backslash, already taken.
    bool CharacterEscape(char c, int& code) {
        switch (c) {
            case '0': code = 0; return true;
            case 'f': code = '\f'; return true;
            case 'n': code = '\n'; return true;
            case 'r': code = '\r'; return true;
            case 't': code = '\t'; return true;
            case 'v': code = '\v'; return true;
            case 'c':
                if (AtEnd() || !IsAsciiLetter(Peek())) return false;
                code = Peek() % 32;
                ++pos_;
                return true;
            case 'x': return HexDigits(2, code);
            case 'u': return HexDigits(4, code);
            default: code = static_cast<unsigned char>(c); return true;  // identity: "\h" is "h"
        }
    }

    bool HexDigits(int count, int& code) {
        code = 0;
        for (int i = 0; i < count; ++i) {
            if (AtEnd() || HexValue(Peek()) < 0) return false;
            code = code * 16 + HexValue(in_[pos_++]);
        }
        return true;
    }

    // "*", "+", "?", "{n}", "{n,}", "{n,m}", each maybe lazy; a quantifier on
    // a quantified atom repeats the whole of it.
    bool Quantifiers(size_t atomStart) {
        for (int stacked = 0; !AtEnd(); ++stacked) {
            long min = 0;
            long max = -1;  // no upper bound
            std::string text(1, Peek());
            switch (Peek()) {
                case '*': ++pos_; break;
                case '+': ++pos_; min = 1; break;
                case '?': ++pos_; max = 1; break;
                case '{':
                    if (!Braces(min, max)) return false;
                    text = "{" + std::to_string(min) + (max == min ? "" : max < 0 ? "," : "," + std::to_string(max)) + "}";
                    break;
                default: return true;
            }
            if (!AtEnd() && Peek() == '?') {
                ++pos_;
                text += '?';
            }
            if (stacked > 0) {
                if (stacked >= kMaxNesting) return false;
                out_.insert(atomStart, "(?:");
                out_ += ')';
            }
            out_ += text;
            if (min != max) out_ += kCallout;
        }
        return true;
    }

    // "{n}", "{n,}" or "{n,m}" with m >= n.
    bool Braces(long& min, long& max) {
        ++pos_;
        if (!Number(min)) return false;
        max = min;
        if (!AtEnd() && Peek() == ',') {
            ++pos_;
            max = -1;
            if (!AtEnd() && Peek() >= '0' && Peek() <= '9' && !Number(max)) return false;
        }
        if (AtEnd() || Peek() != '}') return false;
        ++pos_;
        return max < 0 || max >= min;
    }

    // Decimal digits, at least one, up to PCRE2's largest count.
    bool Number(long& value) {
        if (AtEnd() || Peek() < '0' || Peek() > '9') return false;
        value = 0;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            value = value * 10 + (in_[pos_++] - '0');
            if (value > kMaxCount) return false;
        }
        return true;
    }

    // "[...]" as the set of bytes it matches. A dash between two characters
    // makes a range; first, last, or next to a range it is itself; next to a
    // class ("[\w-z]") it is an error, as in std::regex.
    bool BracketExpression(ByteSet& members) {
        ++pos_;
        const bool negated = !AtEnd() && Peek() == '^';
        if (negated) ++pos_;
        members.reset();
        int last = -1;  // a character not yet added, which may start a range
        bool lastIsClass = false;
        for (;;) {
            ClassToken token;
            if (!NextClassToken(token)) return false;
            if (token.kind == ClassToken::End) break;
            if (token.kind == ClassToken::Dash) {
                const size_t afterDash = pos_;
                ClassToken next;
                if (!NextClassToken(next)) return false;
                if (next.kind == ClassToken::End) {
                    AddCharacter(members, last);
                    last = '-';
                    break;
                }
                if (lastIsClass) return false;
                if (last < 0) {  // a dash of its own
                    pos_ = afterDash;
                    last = '-';
                    continue;
                }
                if (next.kind == ClassToken::Set || next.collating) return false;
                const int high = next.kind == ClassToken::Dash ? '-' : next.code;
                if (high < last) return false;
                members |= RangeSet(last, high);
                last = -1;
                continue;
            }
            AddCharacter(members, last);
            last = -1;
            lastIsClass = token.kind == ClassToken::Set;
            if (lastIsClass)
                members |= token.set;
            else
                last = token.code;
        }
        AddCharacter(members, last);
        if (negated) members.flip();
        return true;
    }

    static void AddCharacter(ByteSet& members, int code) {
        if (code >= 0 && code < kByteCount) members.set(static_cast<size_t>(code));
    }

    bool NextClassToken(ClassToken& token) {
        if (AtEnd()) return false;
        const char c = in_[pos_++];
        token.kind = ClassToken::Char;
        token.code = static_cast<unsigned char>(c);
        switch (c) {
            case ']': token.kind = ClassToken::End; return true;
            case '-': token.kind = ClassToken::Dash; return true;
            case '[': return BracketName(token);
            case '\\': return ClassEscape(token);
            default: return true;
        }
    }

    // After a '[' inside a class: "[:name:]", "[.name.]", "[=name=]", or a
    // plain '['.
    bool BracketName(ClassToken& token) {
        if (AtEnd()) return false;
        const char delimiter = Peek();
        if (delimiter != ':' && delimiter != '.' && delimiter != '=') return true;
        ++pos_;
        const size_t close = in_.find(delimiter, pos_);
        if (close == std::string::npos || close + 1 >= in_.size() || in_[close + 1] != ']') return false;
        const std::string name = in_.substr(pos_, close - pos_);
        pos_ = close + 2;
        if (delimiter == ':') {
            token.kind = ClassToken::Set;
            return NamedClassSet(name, token.set);
        }
        const int code = CollatingElement(name);
        if (code < 0) return false;
        if (delimiter == '.') {
            token.code = code;
            token.collating = true;
            return true;
        }
        // An equivalence class: the character in either letter case.
        token.kind = ClassToken::Set;
        for (int c = 0; c < kByteCount; ++c)
            if (AsciiLower(c) == AsciiLower(code)) token.set.set(static_cast<size_t>(c));
        return true;
    }

    bool ClassEscape(ClassToken& token) {
        if (AtEnd()) return false;
        const char c = in_[pos_++];
        if (ClassEscapeSet(c, token.set)) {
            token.kind = ClassToken::Set;
            return true;
        }
        if (c == 'b') {
            token.code = '\b';
            return true;
        }
        if (c == 'B' || (c >= '1' && c <= '9')) return false;
        return CharacterEscape(c, token.code);
    }

    const std::string& in_;
    size_t pos_ = 0;
    std::string out_;
    // Per capture group, numbered from 1: whether its ')' has been read.
    std::vector<bool> closed_ = {false};
};

}  // namespace

std::optional<std::string> TranslateEcmaPattern(const std::string& pattern) { return Translator(pattern).Run(); }

}  // namespace sft
}  // namespace korvanto
