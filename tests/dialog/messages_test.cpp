// What the user is told when a file cannot be written or deleted.
#include "dialog/messages.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "fake_frame.h"

namespace dialog_test {
namespace {

namespace fs = std::filesystem;

// Whatever the system says, the shopkeeper reads it in Italian.
TEST(ReasonTextTest, EveryCauseIsToldInItalian)
{
    for (int code = 1; code < 134; ++code) {
        const std::error_code error(code, std::generic_category());
        const std::string reason = Narrow(dialog::ReasonText(error));
        EXPECT_FALSE(reason.empty()) << code;
        EXPECT_NE(reason, error.message()) << code << " is told in English";
    }
    // Most often a file another program holds open, as Windows locks it.
    EXPECT_EQ(dialog::ReasonText(std::make_error_code(std::errc::device_or_resource_busy)),
              u"il file \u00e8 aperto in un altro programma");
    EXPECT_EQ(Narrow(dialog::ReasonText(std::error_code(EPROTO, std::generic_category()))),
              "errore del sistema n. " + std::to_string(EPROTO));
}

TEST(FailureTextTest, NameTheFileAndTheReason)
{
    archive::FileStatus full{archive::FileStatus::Failure::Write, std::make_error_code(std::errc::no_space_on_device),
                             "/cassa/ArchivioNumora.csv"};
    EXPECT_EQ(Narrow(dialog::RecordFailedText(full)),
              "Conteggio NON registrato: impossibile scrivere il file archivio\n/cassa/ArchivioNumora.csv\n"
              "(disco pieno).\nIl conteggio resta sul foglio: premere di nuovo REGISTRA.");
    const archive::FileStatus onArchive{archive::FileStatus::Failure::IsArchive, {}, "/cassa/ArchivioNumora.csv"};
    EXPECT_EQ(Narrow(dialog::ReportFailedText(onArchive)),
              "Il report non pu\xF2 sostituire il file archivio\n/cassa/ArchivioNumora.csv\nScegliere un altro nome.");
    EXPECT_EQ(Narrow(dialog::DeleteFailedText("/cassa/ArchivioNumora.csv", u"accesso negato")),
              "Impossibile cancellare il file archivio\n/cassa/ArchivioNumora.csv\n(accesso negato).");
}

#ifndef _WIN32
// A name shows whatever its bytes are: each byte that is no part of UTF-8
// text as U+FFFD, never an empty name; a folder not known is said in words.
TEST(PathTextTest, BytesThatAreNotTextShowVisibly)
{
    const std::pair<const char*, std::u16string_view> cases[] = {
        {"/home/caff\xE8/Numora", u"/home/caff\uFFFD/Numora"},                  // Latin-1
        {"/home/caff\xC3\xA8/Numora", u"/home/caff\u00E8/Numora"},              // the same in UTF-8
        {"/cassa \xE2\x82\xAC \xF0\x9F\x92\xB6", u"/cassa \u20AC \U0001F4B6"},  // 3 and 4 bytes
        {"/a\xC0\xAF", u"/a\uFFFD\uFFFD"},                                      // an overlong "/"
        {"/a\xED\xA0\x80", u"/a\uFFFD\uFFFD\uFFFD"},                            // a surrogate's half
        {"/a\xE2\x82", u"/a\uFFFD\uFFFD"},                                      // cut short
        {"/a\xF4\x90\x80\x80", u"/a\uFFFD\uFFFD\uFFFD\uFFFD"},                  // past U+10FFFF
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(dialog::PathText(bytes), shown) << bytes;
    EXPECT_EQ(Narrow(dialog::PathText({})), "(la cartella del programma non \xE8 nota)");
}
#endif

// A folder that stops answering is a network disk only where it is known to
// lie on one: a memory stick pulled out is not.
TEST(ReasonTextTest, AFolderNotAnsweringIsANetworkDiskOnlyOnAShare)
{
    const fs::path local = fs::temp_directory_path() / "ArchivioNumora.csv";
    for (const std::errc code : {std::errc::not_connected, std::errc::timed_out, std::errc::host_unreachable}) {
        const std::error_code error = std::make_error_code(code);
        EXPECT_EQ(dialog::ReasonText(error), u"la cartella non risponde");
        EXPECT_EQ(dialog::ReasonText(error, local), u"la cartella non risponde");
        const archive::FileStatus status{archive::FileStatus::Failure::Write, error, local};
        EXPECT_NE(Narrow(dialog::RecordFailedText(status)).find("(la cartella non risponde)"), std::string::npos);
    }
}

TEST(FailureTextTest, AProgramFolderNotKnownIsSaid)
{
    const archive::FileStatus unknown{
        archive::FileStatus::Failure::Open, std::make_error_code(std::errc::no_such_file_or_directory), {}};
    EXPECT_EQ(Narrow(dialog::RecordFailedText(unknown)),
              "Conteggio NON registrato: il sistema non dice in quale cartella si trova il programma, e l'archivio "
              "sta accanto al programma.\nSe il programma \xE8 stato spostato, chiuderlo e riavviarlo dalla sua "
              "cartella.\nIl conteggio resta sul foglio: premere di nuovo REGISTRA.");
}

}  // namespace
}  // namespace dialog_test
