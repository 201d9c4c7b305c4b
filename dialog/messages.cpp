/*
 * Builds the Italian sentences shown when recording, reporting, deleting or printing fails, and
 * the lines shown while a click waits. ReasonText turns an error code into a short cause without
 * capital or full stop, and PathText turns a path into something readable; the longer texts set
 * these pieces between fixed words, the cause in parentheses. The functions keep no state and show
 * nothing themselves: each returns a new string for its caller to display. Line breaks and closing
 * punctuation belong to the sentences, so a reworded cause must stay a bare phrase.
 */
#include "dialog/messages.h"

#include <cerrno>
#include <string>

#include "archive/os/os.h"
#include "slip/print.h"

namespace dialog {

namespace {

// The causes by which a folder stops answering: the system waited for it
// and gave up, or its connection went.
bool NotAnswering(const std::error_code& error)
{
    // Compared as portable conditions, not as raw numbers: a code from the system's own category
    // matches too, when that category maps it to one of these.
    for (const std::errc code :
         {std::errc::not_connected, std::errc::timed_out, std::errc::host_unreachable, std::errc::network_down,
          std::errc::network_unreachable, std::errc::connection_aborted, std::errc::connection_reset})
        if (error == std::make_error_condition(code))
            return true;
    return false;
}

}  // namespace

// The path matters only for a folder that stops answering. With timed_out and a path on a share
// the network disk is named; with the same error and an empty path, which is not looked up at all,
// it is "la cartella non risponde". Any other error goes on to the overload without a path.
std::u16string ReasonText(const std::error_code& error, const std::filesystem::path& path)
{
    if (NotAnswering(error))
        return !path.empty() && archive::os::OnNetworkShare(path) ? u"il disco di rete non risponde"
                                                                  : u"la cartella non risponde";
    return ReasonText(error);
}

// Expects a real failure: a code of value 0 matches no entry and would come out as "errore del
// sistema n. 0".
std::u16string ReasonText(const std::error_code& error)
{
    // Needed for callers that have no path, such as PrintFailedText. The table below has no
    // entries for these causes, so without this test they would be told by number.
    if (NotAnswering(error))
        return u"la cartella non risponde";
    struct Reason {
        std::errc code;
        std::u16string_view text;
    };
    // The first match wins. Some conditions share one number on some systems, as not_supported and
    // operation_not_supported do on Linux; that does no harm while such entries carry the same
    // text. EDQUOT is cast from its errno value because std::errc has no name for it, and is left
    // out where the platform does not define it.
    static constexpr Reason kReasons[] = {
        {std::errc::no_space_on_device, u"disco pieno"},
#ifdef EDQUOT
        {std::errc(EDQUOT), u"spazio su disco dell'utente esaurito"},
#endif
        {std::errc::permission_denied, u"accesso negato"},
        {std::errc::operation_not_permitted, u"accesso negato"},
        {std::errc::read_only_file_system, u"disco di sola lettura"},
        {std::errc::is_a_directory, u"al suo posto c'\u00e8 una cartella"},
        {std::errc::no_such_file_or_directory, u"la cartella non esiste"},
        {std::errc::not_a_directory, u"la cartella non esiste"},
        {std::errc::io_error, u"errore di lettura o scrittura"},
        {std::errc::device_or_resource_busy, u"il file \u00e8 aperto in un altro programma"},
        {std::errc::text_file_busy, u"il file \u00e8 in uso"},
        {std::errc::resource_unavailable_try_again, u"il file \u00e8 bloccato, riprovare"},
        {std::errc::interrupted, u"operazione interrotta, riprovare"},
        {std::errc::filename_too_long, u"nome o percorso troppo lungo"},
        {std::errc::too_many_symbolic_link_levels, u"troppi collegamenti nel percorso"},
        {std::errc::too_many_files_open, u"troppi file aperti"},
        {std::errc::too_many_files_open_in_system, u"troppi file aperti"},
        {std::errc::not_enough_memory, u"memoria insufficiente"},
        {std::errc::file_too_large, u"file troppo grande"},
        {std::errc::file_exists, u"il file esiste gi\u00e0"},
        {std::errc::directory_not_empty, u"la cartella non \u00e8 vuota"},
        {std::errc::cross_device_link, u"si trova su un altro disco"},
        {std::errc::no_such_device, u"il disco non \u00e8 disponibile"},
        {std::errc::no_such_device_or_address, u"il disco non \u00e8 disponibile"},
        {std::errc::invalid_argument, u"nome non valido"},
        {std::errc::illegal_byte_sequence, u"nome non valido"},
        {std::errc::not_supported, u"operazione non possibile su questo disco"},
        {std::errc::operation_not_supported, u"operazione non possibile su questo disco"},
        {std::errc::function_not_supported, u"operazione non possibile su questo disco"},
        {std::errc::bad_file_descriptor, u"il file non \u00e8 pi\u00f9 aperto"},
        {std::errc::invalid_seek, u"al suo posto c'\u00e8 qualcosa che non \u00e8 un file"},
    };
    for (const Reason& r : kReasons)
        if (error == std::make_error_condition(r.code))
            return std::u16string(r.text);
    // Every other cause is rare enough to be reported by its number, which
    // whoever looks after the machine can look up.
    const std::string number = std::to_string(error.value());
    // The digits are plain ASCII, so widening them one by one gives correct UTF-16: 1234 becomes
    // "errore del sistema n. 1234".
    return u"errore del sistema n. " + std::u16string(number.begin(), number.end());
}

std::u16string PathText(const std::filesystem::path& path)
{
    if (path.empty())
        return u"(la cartella del programma non \u00e8 nota)";
    // The native characters are passed on as they are, since the conversions of
    // std::filesystem::path may throw on a name that is not valid text.
    return archive::os::ShownText(path.native());
}

std::u16string RecordFailedText(const archive::FileStatus& status)
{
    // Starts on a new line and ends with one, so that whatever is appended after it begins a line
    // of its own.
    const std::u16string reason = u"\n(" + ReasonText(status.error, status.path) + u").\n";
    std::u16string text;
    // Tested before the kind of failure, because the other two texts name the archive by its path.
    if (status.path.empty())
        // Anywhere else the count would land where no one looks for it.
        text =
            u"Conteggio NON registrato: il sistema non dice in quale cartella si trova il programma, e l'archivio "
            u"sta accanto al programma.\nSe il programma \u00e8 stato spostato, chiuderlo e riavviarlo dalla sua "
            u"cartella.\n";
    else if (status.failure == archive::FileStatus::Failure::KeptTails)
        text = u"Conteggio NON registrato: alla fine del file archivio\n" + PathText(status.path) +
               u"\nc'\u00e8 un conteggio interrotto che va messo da parte nel file\n" +
               PathText(archive::KeptTailsPath(status.path)) + u"\nma questo file non si pu\u00f2 scrivere" + reason;
    else
        text = u"Conteggio NON registrato: impossibile scrivere il file archivio\n" + PathText(status.path) + reason;
    // Independent of the cause chosen above: the warning is added to whichever text was built.
    if (status.torn)
        text +=
            u"Una parte di questo conteggio pu\u00f2 essere rimasta alla fine del file archivio: "
            u"la prossima registrazione la mette da parte nel file\n" +
            PathText(archive::KeptTailsPath(status.path)) + u"\n";
    return text + u"Il conteggio resta sul foglio: premere di nuovo REGISTRA.";
}

std::u16string InterruptedCountText(const std::filesystem::path& keptPath)
{
    // The advice depends on the count being missing: RecordFailedText tells the user to press
    // REGISTRA again, so the same count may already stand complete in the archive, and recording
    // it once more would double it.
    return u"Alla fine del file archivio c'era un conteggio interrotto prima di essere registrato "
           u"(per esempio da una mancanza di corrente).\nLo trovate nel file\n" +
           PathText(keptPath) + u"\nSe quel conteggio manca nell'archivio, registratelo di nuovo.";
}

std::u16string NoTrashText(const std::filesystem::path& path)
{
    // Worded so that a yes means deleting for good.
    return u"Il cestino non pu\u00f2 accogliere il file archivio\n" + PathText(path) +
           u"\nCancellarlo per sempre? Non si potr\u00e0 recuperare.";
}

std::u16string ReportFailedText(const archive::FileStatus& status)
{
    // No cause is given here, and `status.error` is not read: choosing another name is the whole
    // remedy.
    if (status.failure == archive::FileStatus::Failure::IsArchive)
        return u"Il report non pu\u00f2 sostituire il file archivio\n" + PathText(status.path) +
               u"\nScegliere un altro nome.";
    return u"Report NON scritto: errore sul file\n" + PathText(status.path) + u"\n(" +
           ReasonText(status.error, status.path) + u").";
}

std::u16string DeleteFailedText(const std::filesystem::path& path, std::u16string_view reason)
{
    // `reason` arrives as finished words, not as an error code, and is closed here with a
    // parenthesis and a full stop; pass it without punctuation.
    return u"Impossibile cancellare il file archivio\n" + PathText(path) + u"\n(" + std::u16string(reason) + u").";
}

std::u16string PrintFailedText(std::u16string_view printer, const std::error_code& error)
{
    // Categories compare by identity, so this relies on PrinterCategory returning the same object
    // each time. The printer's own codes get one general phrase, as their numbers would tell the
    // user nothing.
    const std::u16string reason = error.category() == slip::PrinterCategory()
                                      ? std::u16string(u"la stampante non ha accettato la stampa")
                                      : ReasonText(error);
    return u"Foglio NON stampato: errore sulla stampante\n" + std::u16string(printer) + u"\n(" + reason +
           u").\nIl conteggio resta sul foglio: premere di nuovo Ctrl+P.";
}

std::u16string WaitingForPrinterText(std::u16string_view printer)
{
    // The view is copied into a string because joining with + does not accept a string_view before
    // C++26.
    return u"Attendere: stampa in corso sulla stampante " + std::u16string(printer) + u".";
}

std::u16string WaitingForHeldText(const std::filesystem::path& path, bool record)
{
    return u"Attendere: il file " + PathText(path) + u" \u00e8 aperto in un altro programma." +
           (record ? u" Chiudetelo perch\u00e9 il conteggio possa essere registrato." : u" Chiudetelo per continuare.");
}

std::u16string WaitingForFolderText(const std::filesystem::path& file, bool record, bool long_)
{
    // A bare file name has no parent, so the name itself is shown: "/dati/conti.txt" gives
    // "/dati", "conti.txt" stays "conti.txt".
    const std::u16string folder = PathText(file.parent_path().empty() ? file : file.parent_path());
    // In this first stage `record` makes no difference; only the longer wait says what becomes of
    // the count.
    if (!long_)
        return u"Attendere: la cartella " + folder + u" non risponde.";
    // A write may still land there: the count is not given up, nor told as
    // lost, while it can.
    return u"La cartella " + folder + u" non risponde. " +
           (record ? u"Il conteggio sar\u00e0 registrato appena risponde." : u"Attendere che risponda.");
}

std::u16string ResumedCountText(const archive::Moment& moment)
{
    // Has no final full stop. SheetDialog::Restore shows it at the window's foot, where it stays
    // until HideNotice clears it.
    return u"Conteggio ripreso del " + archive::DateText(moment) + u" alle " + archive::TimeText(moment) +
           u": non ancora registrato";
}

}  // namespace dialog
