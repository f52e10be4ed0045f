// The REGEDIT4 text of one key: what is read from it and what a rewrite keeps.

#include <gtest/gtest.h>

#include "platform/RegistryText.h"

namespace bowmend::registry {
namespace {

using namespace std::string_literals;

// These tests cover the registry text functions, which take and return plain strings and so need
// no file on disk. DwordOf, StringData and StringOf are checked on the data of a single value,
// ParseRegText on whole texts, and FormatRegText by feeding its output back to the parser. The
// parser is expected to drop what it cannot read rather than to report it, so damaged input shows
// as entries missing from the returned vector. One loop runs each table, which is why its cases
// put a name or their input into the failure message.
constexpr const char* Section = "HKEY_CURRENT_USER\\Software\\Ardenvale\\Tool";

struct TDwordCase {
    const char* Data;
    std::optional<std::uint32_t> Expected;
};

TEST(RegistryText, OnlyFourByteDwordsReadAsNumbers) {
    // Digits after "dword:" are hexadecimal, so 0000000A reads as 10. One to eight of them are
    // enough, while a sign, a prefix or a ninth digit refuses the whole value. The bytes of hex(4)
    // come lowest first: 03,01,00,80 gives 0x80000103. Plain hex is refused even with four bytes,
    // because its type is not a number.
    const TDwordCase cases[] = {
        {"dword:00000003", 3u},
        {"DWORD:0000000A", 10u},
        {"dword:ffffffff", 0xFFFFFFFFu},
        {"dword:3", 3u},
        {"hex(4):03,01,00,80", 0x80000103u},
        {"dword:", std::nullopt},
        {"dword:-0000001", std::nullopt},
        {"dword:123456789", std::nullopt},
        {"dword:0x10", std::nullopt},
        {"dword:0000000g", std::nullopt},
        {"\"3\"", std::nullopt},
        {"hex:03,00,00,00", std::nullopt},
        {"hex(4):03,00", std::nullopt},
        {"hex(b):03,00,00,00,00,00,00,00", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DwordOf(c.Data), c.Expected) << c.Data;
}

struct TParseCase {
    const char* Name;
    std::string Text;
    std::vector<TRegValue> Expected;
};

// Puts the header and the section line before the given lines. The caller supplies the line ends,
// so a case can stop in the middle of a line.
std::string Own(const std::string& lines) {
    return "REGEDIT4\n\n[" + std::string(Section) + "]\n" + lines;
}

TEST(RegistryText, ReadsOnlyWhatParsesInItsOwnSection) {
    using V = std::vector<TRegValue>;
    // A repeated name is matched without regard to case and keeps its first spelling and place:
    // A=5, B=1, a=9 gives A=9, B=1. The binary case needs the s suffix, since conversion from a
    // char pointer would stop at the NUL and the parser would never see it.
    const TParseCase cases[] = {
        {"plain", Own("\"A\"=dword:00000001\n\"B\"=\"text\"\n"),
         V{{"A", "dword:00000001"}, {"B", "\"text\""}}},
        {"CRLF lines", "REGEDIT4\r\n\r\n[" + std::string(Section) + "]\r\n\"A\"=dword:00000002\r\n",
         V{{"A", "dword:00000002"}}},
        {"no header", "[" + std::string(Section) + "]\n\"A\"=dword:00000001\n", V{}},
        {"other header", "REGEDIT5\n[" + std::string(Section) + "]\n\"A\"=dword:00000001\n", V{}},
        {"no section", "REGEDIT4\n\n\"A\"=dword:00000001\n", V{}},
        {"other key only",
         "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Ardenvale\\Other]\n\"A\"=dword:1\n", V{}},
        {"ours after another",
         "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\X]\n\"A\"=dword:1\n[" + std::string(Section) +
             "]\n\"B\"=dword:2\n[HKEY_CURRENT_USER\\Software\\Y]\n\"C\"=dword:3\n",
         V{{"B", "dword:2"}}},
        {"section in other case",
         "REGEDIT4\n[hkey_current_user\\software\\ARDENVALE\\tool]\n\"A\"=dword:1\n",
         V{{"A", "dword:1"}}},
        {"duplicates: the later counts, in the first one's place",
         Own("\"A\"=dword:00000005\n\"B\"=dword:1\n\"a\"=dword:00000009\n"),
         V{{"A", "dword:00000009"}, {"B", "dword:1"}}},
        {"truncated in a name", Own("\"A\"=dword:00000001\n\"Pha"), V{{"A", "dword:00000001"}}},
        {"truncated in a string", Own("\"A\"=\"unfinished\n\"B\"=dword:2\n"), V{{"B", "dword:2"}}},
        {"binary lines", Own("\"A\"=dword:1\n\x01\x02\"B\"=dword:2\n\"C\"=dword:3\0\n"s),
         V{{"A", "dword:1"}}},
        {"bad lines",
         Own("\"A\"=word:1\n\"B\"\n\"C\"=\n=dword:1\nD=dword:1\n\"E\" = dword:1\n\"F\"=\"x\"y\n"),
         V{}},
        {"escaped name and the unnamed value", Own("\"a\\\"b\\\\c\"=dword:1\n@=\"default\"\n"),
         V{{"a\"b\\c", "dword:1"}, {"", "\"default\""}}},
        {"comments and blank lines", Own("; note\n\n\"A\"=dword:1\n"), V{{"A", "dword:1"}}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + Own("\"A\"=dword:1\n"), V{{"A", "dword:1"}}},
        {"byte-order mark with CRLF lines",
         "\xEF\xBB\xBFREGEDIT4\r\n[" + std::string(Section) + "]\r\n\"A\"=dword:2\r\n",
         V{{"A", "dword:2"}}},
        {"byte-order mark not at the start", "\n\xEF\xBB\xBF" + Own("\"A\"=dword:1\n"), V{}},
        {"half a byte-order mark", "\xEF\xBB" + Own("\"A\"=dword:1\n"), V{}},
        {"hex list over three lines", Own("\"H\"=hex:01,02,\\\n  03,04,\\\n  05\n\"A\"=dword:1\n"),
         V{{"H", "hex:01,02,03,04,05"}, {"A", "dword:1"}}},
    };
    for (const auto& c : cases) {
        const auto values = ParseRegText(c.Text, Section);
        // This must stop the test on a mismatch, because the loop below uses the same index for
        // both vectors.
        ASSERT_EQ(values.size(), c.Expected.size()) << c.Name;
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].Name, c.Expected[i].Name) << c.Name;
            EXPECT_EQ(values[i].Data, c.Expected[i].Data) << c.Name;
        }
    }
}

TEST(RegistryText, WrittenTextReadsBackTheSameValues) {
    const std::vector<TRegValue> values = {{"Phasing", DwordData(0xFFFFFFFFu)},
                                           {"quote\" and \\ back", "dword:00000001"},
                                           {"", "\"unnamed\""},
                                           {"Blob", "hex:00,ff"},
                                           {"Typed", "hex(7):41,00,00,00"}};
    const std::string text = FormatRegText(Section, values);
    // Position 10 is the bracket that opens the section line, after the eight letters of the
    // header and two line breaks. The search therefore finds the end of the section line, and the
    // comparison covers exactly the header, the blank line and the section.
    EXPECT_EQ(text.substr(0, text.find('\n', 10) + 1),
              "REGEDIT4\n\n[" + std::string(Section) + "]\n");
    EXPECT_NE(text.find("\n\"Phasing\"=dword:ffffffff\n"), std::string::npos);
    const auto read = ParseRegText(text, Section);
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].Name, values[i].Name);
        EXPECT_EQ(read[i].Data, values[i].Data);
    }
}

TEST(RegistryText, StringsReadBackAsTheyWereWrittenAndOnlyOneLineTextIsStored) {
    // Line breaks and the delete character make StringData return nothing, but a tab is kept. The
    // UTF-8 path is split into two literals because the letters b and e after \xB8 would otherwise
    // be taken as further hex digits.
    const struct {
        const char* Name;
        std::string Text;
        bool Storable;
    } cases[] = {
        {"plain path", "/home/ana/granules/terra.1km.jpg", true},
        {"empty", "", true},
        {"quotes and backslashes", "C:\\data\\\"odd\" name.bmp", true},
        {"UTF-8",
         "/home/zo\xC3\xAB/K\xC3\xB8"
         "benhavn.bmp",
         true},
        {"tab", "a\tb", true},
        {"line break", "first\nsecond", false},
        {"carriage return", "a\rb", false},
        {"delete character", "a\x7F", false},
    };
    for (const auto& c : cases) {
        const auto data = StringData(c.Text);
        ASSERT_EQ(data.has_value(), c.Storable) << c.Name;
        if (!data) continue;
        EXPECT_EQ(StringOf(*data), c.Text) << c.Name;
        EXPECT_FALSE(DwordOf(*data)) << c.Name;
        // The second round goes through a whole key text, which shows that the escaped quotes and
        // backslashes also survive the parser's splitting into lines.
        const auto read = ParseRegText(FormatRegText(Section, {{"Path", *data}}), Section);
        ASSERT_EQ(read.size(), 1u) << c.Name;
        EXPECT_EQ(StringOf(read[0].Data), c.Text) << c.Name;
    }
    for (const char* data : {"dword:00000001", "hex:41,00", "\"open", "\"a\"b\"", "plain"})
        EXPECT_FALSE(StringOf(data)) << data;
}

}  // namespace
}  // namespace bowmend::registry
