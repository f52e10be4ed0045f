/*
 * Turns REGEDIT4 text into a list of named values and back, and converts single values between
 * their written form and DWORDs or strings. Parsing joins continued lines, looks for the wanted
 * section and keeps each valid value's data as raw text; decoding waits until a caller asks for a
 * type. Formatting writes that raw data out again, so values of types not decoded here survive a
 * rewrite. Comments, other sections and lines that do not parse are not in the list, so text
 * formatted from it lacks them.
 */
#include "RegistryText.h"

#include <algorithm>
#include <cstdio>

namespace bowmend::registry {

namespace {

constexpr std::string_view Header = "REGEDIT4";
// Editors on Windows often save UTF-8 text with this mark in front.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a digit that IsHex accepted. Setting bit 0x20 lowers a letter, so 'B' becomes 'b' and
// gives 11.
unsigned HexValue(char c) {
    if (c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

bool IsControl(char c) {
    // Where char is signed, UTF-8 bytes above 0x7F are negative and would count as control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Physical lines, with hex lists that go on after a trailing backslash joined up.
std::vector<std::string> LogicalLines(std::string_view text) {
    std::vector<std::string> lines;
    bool continues = false;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = TrimRight(text.substr(0, end));
        // Without a final line break end is already the text's size, so the step past the break is
        // capped.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (continues)
            lines.back() += TrimLeft(line);
        else
            lines.emplace_back(line);
        // Tested on the joined line after trimming, so a list can run over several lines and a
        // carriage return does not hide the backslash.
        continues = !lines.back().empty() && lines.back().back() == '\\';
        if (continues) lines.back().pop_back();
    }
    return lines;
}

// A quoted string with \\ and \" escapes starting at text[pos]; moves pos past it.
std::optional<std::string> Unquote(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            // Only a backslash or a quote may follow a backslash; any other escape, or the text's
            // end, fails the whole string.
            if (++pos == text.size() || (text[pos] != '\\' && text[pos] != '"'))
                return std::nullopt;
            c = text[pos];
        }
        out += c;
    }
    return std::nullopt;
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// "hex:" or "hex(type):" followed by comma-separated two-digit bytes.
std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view data, unsigned& type) {
    // The type reported for plain "hex:", which names none.
    type = 3;
    if (StartsWithNoCase(data, "hex(")) {
        const auto close = data.find("):");
        // The digits start at 4, so a close from 5 to 12 means one to eight of them, which fit 32
        // bits. In "hex(4):" close is 5 and one digit is read.
        if (close == std::string_view::npos || close < 5 || close > 12) return std::nullopt;
        type = 0;
        for (char c : data.substr(4, close - 4)) {
            if (!IsHex(c)) return std::nullopt;
            type = type * 16 + HexValue(c);
        }
        data.remove_prefix(close + 2);
    } else if (StartsWithNoCase(data, "hex:")) {
        data.remove_prefix(4);
    } else {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    while (!data.empty()) {
        // A comma is due before every byte but the first. An empty list is valid and gives no
        // bytes, while a trailing comma fails below for want of digits.
        if (!bytes.empty()) {
            if (data.front() != ',') return std::nullopt;
            data = TrimLeft(data.substr(1));
        }
        if (data.size() < 2 || !IsHex(data[0]) || !IsHex(data[1])) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(HexValue(data[0]) * 16 + HexValue(data[1])));
        data.remove_prefix(2);
    }
    return bytes;
}

bool IsStringData(std::string_view data) {
    std::size_t pos = 0;
    // The closing quote must end the data; text after it makes the value invalid.
    return Unquote(data, pos) && pos == data.size();
}

bool IsValidData(std::string_view data) {
    unsigned type = 0;
    return IsStringData(data) || DwordOf(data) || HexBytes(data, type);
}

// One "name"=data line, or none when it does not parse.
std::optional<TRegValue> ParseValueLine(std::string_view line) {
    std::size_t pos = 0;
    std::optional<std::string> name;
    if (!line.empty() && line.front() == '@') {
        // "@" stands for the value with the empty name, and FormatRegText writes that name as "@"
        // again.
        name.emplace();
        pos = 1;
    } else {
        name = Unquote(line, pos);
    }
    if (!name || pos >= line.size() || line[pos] != '=') return std::nullopt;
    const std::string_view data = line.substr(pos + 1);
    if (!IsValidData(data)) return std::nullopt;
    return TRegValue{std::move(*name), std::string(data)};
}

// A repeated name takes the later data but keeps its first place and spelling, so the list never
// holds two names that differ only in ASCII case.
void Put(std::vector<TRegValue>& values, TRegValue value) {
    const auto same = std::find_if(values.begin(), values.end(), [&](const TRegValue& v) {
        return SameName(v.Name, value.Name);
    });
    if (same == values.end())
        values.push_back(std::move(value));
    else
        same->Data = std::move(value.Data);
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsStorableName(std::string_view name) {
    return std::none_of(name.begin(), name.end(), IsControl);
}

// Reads both written forms: "dword:1f" gives 31, and "hex(4):01,02,00,00" gives 513.
std::optional<std::uint32_t> DwordOf(std::string_view data) {
    if (StartsWithNoCase(data, "dword:")) {
        const auto digits = data.substr(6);
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), IsHex))
            return std::nullopt;
        std::uint32_t value = 0;
        for (char c : digits) value = value * 16 + HexValue(c);
        return value;
    }
    unsigned type = 0;
    const auto bytes = HexBytes(data, type);
    if (!bytes || type != 4 || bytes->size() != 4) return std::nullopt;
    // The lowest byte comes first; widening each byte before its shift keeps the top one out of a
    // signed int's sign bit.
    return std::uint32_t{(*bytes)[0]} | std::uint32_t{(*bytes)[1]} << 8 |
           std::uint32_t{(*bytes)[2]} << 16 | std::uint32_t{(*bytes)[3]} << 24;
}

std::string DwordData(std::uint32_t value) {
    // The prefix, eight digits and the terminator take 15 characters.
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
    return text;
}

std::optional<std::string> StringOf(std::string_view data) {
    std::size_t pos = 0;
    auto text = Unquote(data, pos);
    if (!text || pos != data.size()) return std::nullopt;
    return text;
}

std::optional<std::string> StringData(std::string_view text) {
    // The format is line-based and quoting escapes only backslashes and quotes, so a line break
    // inside a value would split it. Tabs pass.
    if (!IsStorableName(text)) return std::nullopt;
    return Quote(text);
}

std::vector<TRegValue> ParseRegText(std::string_view text, std::string_view section) {
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    const auto lines = LogicalLines(text);
    std::vector<TRegValue> values;
    // Text without the exact header line, an empty file included, yields no values rather than an
    // error.
    if (lines.empty() || lines.front() != Header) return values;
    bool inSection = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line.front() == ';' || !IsStorableName(line)) continue;
        if (line.front() == '[') {
            // The test for ']' must come first: for a lone "[" it fails before size() - 2 can wrap
            // below zero.
            inSection = line.back() == ']' && SameName(line.substr(1, line.size() - 2), section);
        } else if (inSection) {
            if (auto value = ParseValueLine(line)) Put(values, std::move(*value));
        }
    }
    return values;
}

// Names are quoted here, but section and data go out as they are, so data must already be in
// written form, as DwordData and StringData make it.
std::string FormatRegText(std::string_view section, const std::vector<TRegValue>& values) {
    std::string text = std::string(Header) + "\n\n[" + std::string(section) + "]\n";
    for (const auto& value : values)
        text +=
            (value.Name.empty() ? std::string("@") : Quote(value.Name)) + "=" + value.Data + "\n";
    return text + "\n";
}

}  // namespace bowmend::registry
