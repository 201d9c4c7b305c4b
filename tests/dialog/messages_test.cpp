// What the user is told when a file cannot be written or deleted.
#include "dialog/messages.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "fake_frame.h"

namespace dialog_test {
namespace {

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

}  // namespace
}  // namespace dialog_test
