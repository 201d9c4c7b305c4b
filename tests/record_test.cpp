/*
 * Pins the exact texts that go into the archive and into report names, as tables of inputs with
 * the results spelled out by hand. The tests follow a record on its way to disk: a moment becomes
 * date and time texts, characters become single bytes, fields are joined into one line that ends
 * in CR LF, and amounts take their stored form. The two codecs have tables of their own because
 * they differ for bytes 0x80 to 0x9F. No test touches a file or shares state with another.
 */
#include "archive/record.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace archive {
namespace {

// ---------------------------------------------------------------------------
// Date and time texts

struct MomentCase {
    Moment moment;
    std::u16string date;
    std::u16string time;
    std::u16string reportName;  // for the program base name "Numora"
};

TEST(MomentTextTest, DateTimeAndReportName)
{
    const MomentCase cases[] = {
        {{2021, 3, 21, 9, 5}, u"21/03/2021", u"09:05", u"Numora_2021_03_21"},
        {{2021, 3, 21, 18, 30}, u"21/03/2021", u"18:30", u"Numora_2021_03_21"},
        {{1999, 12, 31, 23, 59}, u"31/12/1999", u"23:59", u"Numora_1999_12_31"},
        {{2000, 1, 1, 0, 0}, u"01/01/2000", u"00:00", u"Numora_2000_01_01"},
        // Always four year digits.
        {{987, 7, 4, 12, 0}, u"04/07/0987", u"12:00", u"Numora_0987_07_04"},
    };
    for (const MomentCase& c : cases) {
        EXPECT_EQ(DateText(c.moment), c.date);
        EXPECT_EQ(TimeText(c.moment), c.time);
        EXPECT_EQ(ReportBaseName(u"Numora", c.moment), c.reportName);
    }
    // The base name comes from the caller, so another program name gives another prefix with the
    // same date part.
    EXPECT_EQ(ReportBaseName(u"Conta", {2021, 3, 21, 9, 5}), u"Conta_2021_03_21");
}

// ---------------------------------------------------------------------------
// The archive's Latin-1 codec

struct Latin1Case {
    const char* what;
    std::u16string text;
    std::string bytes;
};

TEST(Latin1Test, OneByteACharacter)
{
    // A surrogate pair counts as one character and gives one '?'; a lone half, or two halves in
    // the wrong order, gives a '?' for each unit. The NUL case passes a length of 3, since a plain
    // literal would end at the NUL.
    const Latin1Case cases[] = {
        {"ASCII", u"21/03/2021;caffe", "21/03/2021;caffe"},
        {"accented letter", u"caff\u00e8", "caff\xE8"},
        {"top of the range", u"\u00ff\u00a0\u0080", "\xFF\xA0\x80"},
        {"NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"euro sign", u"5\u20ac", "5?"},
        {"just past the range", u"\u0100", "?"},
        {"surrogate pair is one character", u"ok \U0001F600!", "ok ?!"},
        {"two pairs", u"\U0001F600\U0001F4B6", "??"},
        {"lone high surrogate", std::u16string{u'a', char16_t(0xD83D), u'b'}, "a?b"},
        {"lone low surrogate", std::u16string{u'a', char16_t(0xDE00), u'b'}, "a?b"},
        {"high surrogate at the end", std::u16string{u'a', char16_t(0xD83D)}, "a?"},
        {"low before high", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "??"},
        {"empty", u"", ""},
    };
    for (const Latin1Case& c : cases) {
        EXPECT_EQ(Latin1(c.text), c.bytes) << c.what;
        // Starting from "x" shows that the appending form keeps what the string already holds.
        std::string out = "x";
        AppendLatin1(out, c.text);
        EXPECT_EQ(out, "x" + c.bytes) << c.what;
    }
}

// ---------------------------------------------------------------------------
// The archive's bytes: Latin-1 and Windows-1252's own 27 characters

TEST(ArchiveTextTest, WindowsCodePage1252ForWhatLatin1Lacks)
{
    // Every character Windows-1252 has at 0x80..0x9F, in byte order.
    const std::u16string high =
        u"\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u017d"
        u"\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178";
    // Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D without a character, so the byte row
    // skips them. The first expected text is split before its "5" because a hex escape takes every
    // hex digit that follows it.
    const Latin1Case cases[] = {
        {"euro sign", u"caff\u00e8 \u20ac5",
         "caff\xE8 \x80"
         "5"},
        {"all 27, in byte order", high,
         "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E"
         "\x9F"},
        // C1 controls typed as such are no Windows-1252 character.
        {"C1 controls", u"\u0080\u0081\u008d\u0090\u009f", "?????"},
        {"Latin-1 letters", u"\u00a0\u00e8\u00ff", "\xA0\xE8\xFF"},
        {"neither has it", u"\u0100\u0153x\u20ad\u2019", "?\x9Cx?\x92"},
        {"a pair is one character", u"\U0001F600\u20ac", "?\x80"},
        {"lone surrogate", std::u16string{char16_t(0xD83D), u'\u20ac'}, "?\x80"},
        {"NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Latin1Case& c : cases) {
        EXPECT_EQ(ArchiveText(c.text), c.bytes) << c.what;
        std::string out = "x";
        AppendArchiveText(out, c.text);
        EXPECT_EQ(out, "x" + c.bytes) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Record lines

struct RecordLineCase {
    const char* what;
    std::initializer_list<std::u16string_view> fields;
    std::string line;
};

TEST(RecordLineTest, EveryFieldEndsInASeparator)
{
    // Characters are replaced one for one: a ';' inside a field becomes '.', and CR and LF become
    // a space each, so "one\r\ntwo" comes out with two spaces. The last field gets its separator
    // too.
    const RecordLineCase cases[] = {
        {"sale",
         {u"21/03/2021", u"09:05", u"12,50", u"20,00", u"7,50", u"12,50", u"12,50", u"caff\u00e8"},
         "21/03/2021;09:05;12,50;20,00;7,50;12,50;12,50;caff\xE8;\r\n"},
        {"empty fields",
         {u"21/03/2021", u"18:30", u"", u"", u"", u"", u"1.234,50", u"chiusura"},
         "21/03/2021;18:30;;;;;1.234,50;chiusura;\r\n"},
        {"separator in a field", {u"a;b", u";;"}, "a.b;..;\r\n"},
        {"line breaks in a field", {u"one\r\ntwo", u"\n", u"\r"}, "one  two; ; ;\r\n"},
        {"outside Latin-1", {u"5\u20ac \U0001F600"}, "5\x80 ?;\r\n"},
        {"no fields", {}, "\r\n"},
    };
    for (const RecordLineCase& c : cases)
        EXPECT_EQ(RecordLine(c.fields), c.line) << c.what;
}

TEST(RecordLineTest, ANoteCannotSplitTheRecord)
{
    const std::string line =
        RecordLine({u"21/03/2021", u"09:05", u"", u"", u"", u"", u"5,00", u"a;b\r\nc;d\n\u20ac;\r"});
    // Eight fields, so exactly eight separators: the note's own three have become dots.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 8);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\r'), 1);
    // The note's final CR has become a space, so the line still closes with one separator and one
    // CR LF.
    EXPECT_EQ(line.substr(line.size() - 3), ";\r\n");
}

struct StoredAmountCase {
    std::u16string amount;
    std::u16string stored;
};

TEST(StoredAmountTest, ZeroIsStoredAsNothing)
{
    // The rule goes by the text, not the value: "0,00" becomes empty, while "-0,00" and "0,0" are
    // kept. Other amounts get their thousands grouped but no digits added, so "1234,5" is stored
    // as "1.234,5".
    const StoredAmountCase cases[] = {
        {u"", u""},           {u"0,00", u""},          {u"-0,00", u"-0,00"},       {u"0,0", u"0,0"},
        {u"12,50", u"12,50"}, {u"1234,5", u"1.234,5"}, {u"1.234,50", u"1.234,50"}, {u"-1214,50", u"-1.214,50"},
    };
    for (const StoredAmountCase& c : cases)
        EXPECT_EQ(StoredAmount(c.amount), c.stored);
}

}  // namespace
}  // namespace archive
