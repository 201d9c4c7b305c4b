// Reads tests/keyboard/sales.keys: a cashier's keys and the record each case
// must leave. The dialog test and the window test play the same cases.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace keyboard_test {

// One key press or one typed text.
struct Stroke {
    std::u16string text;  // typed a character at a time; empty for a key
    std::string key;      // "Return" or "Tab"; empty for text
    bool shift = false, control = false;
    std::string clickInto;  // "amount" or "cash": a click into the middle of that field
};

struct KeyCase {
    std::string what;
    std::vector<Stroke> strokes;
    std::string fields;  // the record after its date and time, Latin-1
};

inline std::u16string FromUtf8(const std::string& utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + std::size_t(k) < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
        out.push_back(static_cast<char16_t>(code));  // the table holds no character past U+FFFF
        i += std::size_t(extra) + 1;
    }
    return out;
}

inline std::string Trim(const std::string& s)
{
    const std::size_t from = s.find_first_not_of(' ');
    const std::size_t to = s.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
}

inline std::vector<Stroke> ParseKeys(const std::string& keys)
{
    std::vector<Stroke> strokes;
    for (std::size_t i = 0; i < keys.size();) {
        if (keys[i] == ' ') {
            ++i;
        } else if (keys[i] == '"') {
            const std::size_t end = keys.find('"', i + 1);
            Stroke typed;
            typed.text = FromUtf8(keys.substr(i + 1, end - i - 1));
            strokes.push_back(typed);
            i = end == std::string::npos ? keys.size() : end + 1;
        } else if (keys.compare(i, 6, "click:") == 0) {
            const std::size_t end = std::min(keys.find(' ', i), keys.size());
            Stroke click;
            click.clickInto = keys.substr(i + 6, end - i - 6);
            EXPECT_TRUE(click.clickInto == "amount" || click.clickInto == "cash")
                << "unknown field " << click.clickInto;
            strokes.push_back(click);
            i = end;
        } else {
            const std::size_t end = std::min(keys.find(' ', i), keys.size());
            std::string name = keys.substr(i, end - i);
            Stroke stroke;
            for (std::size_t plus; (plus = name.find('+')) != std::string::npos; name.erase(0, plus + 1)) {
                stroke.shift |= name.compare(0, plus, "shift") == 0;
                stroke.control |= name.compare(0, plus, "ctrl") == 0;
            }
            EXPECT_TRUE(name == "Return" || name == "Tab") << "unknown key " << name;
            stroke.key = name;
            strokes.push_back(stroke);
            i = end;
        }
    }
    return strokes;
}

// Every case of the table, in file order.
inline std::vector<KeyCase> ReadKeyTable()
{
    std::vector<KeyCase> cases;
    std::ifstream in(NUMORA_KEY_TABLE);
    EXPECT_TRUE(in.is_open()) << NUMORA_KEY_TABLE;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t bar1 = line.find(" | "), bar2 = line.rfind(" | ");
        EXPECT_NE(bar1, bar2) << line;
        std::string fields;
        for (char16_t c : FromUtf8(Trim(line.substr(bar2 + 3))))
            fields.push_back(static_cast<char>(c));  // the archive's Latin-1
        cases.push_back({Trim(line.substr(0, bar1)), ParseKeys(line.substr(bar1 + 3, bar2 - bar1 - 3)), fields});
    }
    EXPECT_FALSE(cases.empty());
    return cases;
}

}  // namespace keyboard_test
