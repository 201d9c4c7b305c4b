/*
 * Builds the Italian warnings for a record, report or delete that failed. The record and report
 * texts take a status and turn its error into words through ReasonText and its path through
 * PathText; the delete text receives its reason ready made. Nothing here shows a box or keeps
 * state: each function returns a new string.
 */
#include "app/messages.h"

#include <cerrno>
#include <system_error>

// Compares with portable conditions, not raw numbers, so a code from the system's own category
// matches too where that category maps it to one. The first matching row wins. A code that holds
// no error matches no row and gives "errore del sistema n. 0".
QString ReasonText(const std::error_code& error)
{
    struct Reason {
        std::errc code;
        const char* text;  // UTF-8
    };
    // The quota row is cast from errno's EDQUOT, for which std::errc has no name, and exists only
    // where <cerrno> defines it.
    static constexpr Reason kReasons[] = {
        {std::errc::no_space_on_device, "disco pieno"},
#ifdef EDQUOT
        {std::errc(EDQUOT), "spazio su disco dell'utente esaurito"},
#endif
        {std::errc::permission_denied, "accesso negato"},
        {std::errc::operation_not_permitted, "accesso negato"},
        {std::errc::read_only_file_system, "disco di sola lettura"},
        {std::errc::is_a_directory, "al suo posto c'è una cartella"},
        {std::errc::no_such_file_or_directory, "la cartella non esiste"},
        {std::errc::not_a_directory, "la cartella non esiste"},
        {std::errc::io_error, "errore di lettura o scrittura"},
        {std::errc::device_or_resource_busy, "il file è in uso"},
        {std::errc::text_file_busy, "il file è in uso"},
        {std::errc::resource_unavailable_try_again, "il file è bloccato, riprovare"},
        {std::errc::interrupted, "operazione interrotta, riprovare"},
        {std::errc::filename_too_long, "nome o percorso troppo lungo"},
        {std::errc::too_many_symbolic_link_levels, "troppi collegamenti nel percorso"},
        {std::errc::too_many_files_open, "troppi file aperti"},
        {std::errc::too_many_files_open_in_system, "troppi file aperti"},
        {std::errc::not_enough_memory, "memoria insufficiente"},
        {std::errc::file_too_large, "file troppo grande"},
        {std::errc::file_exists, "il file esiste già"},
        {std::errc::directory_not_empty, "la cartella non è vuota"},
        {std::errc::cross_device_link, "si trova su un altro disco"},
        {std::errc::no_such_device, "il disco non è disponibile"},
        {std::errc::no_such_device_or_address, "il disco non è disponibile"},
        {std::errc::not_connected, "il disco di rete non risponde"},
        {std::errc::timed_out, "il disco di rete non risponde"},
        {std::errc::host_unreachable, "il disco di rete non risponde"},
        {std::errc::network_down, "il disco di rete non risponde"},
        {std::errc::invalid_argument, "nome non valido"},
        {std::errc::illegal_byte_sequence, "nome non valido"},
        {std::errc::not_supported, "operazione non possibile su questo disco"},
        {std::errc::operation_not_supported, "operazione non possibile su questo disco"},
        {std::errc::function_not_supported, "operazione non possibile su questo disco"},
        {std::errc::bad_file_descriptor, "il file non è più aperto"},
    };
    for (const Reason& r : kReasons)
        if (error == std::make_error_condition(r.code))
            return QString::fromUtf8(r.text);
    // Every other cause is rare enough to be reported by its number, which
    // whoever looks after the machine can look up.
    return QStringLiteral("errore del sistema n. %1").arg(error.value());
}

QString PathText(const std::filesystem::path& path)
{
    // UTF-16 is QString's own encoding, so on Windows no narrow code page can lose letters of the
    // path.
    return QString::fromStdU16String(path.u16string());
}

QString RecordFailedText(const archive::FileStatus& status)
{
    // Both values go in with one arg call: a folder with "%2" in its name stays as it is, where
    // chained calls would put the reason there.
    return QStringLiteral("Conteggio NON registrato: impossibile scrivere il file archivio\n%1\n(%2).\n"
                          "Il conteggio resta sul foglio: premere di nuovo REGISTRA.")
        .arg(PathText(status.path), ReasonText(status.error));
}

QString ReportFailedText(const archive::FileStatus& status)
{
    // This case is told by the failure kind alone, so the text names the path and gives no system
    // reason.
    if (status.failure == archive::FileStatus::Failure::IsArchive)
        return QStringLiteral("Il report non può sostituire il file archivio\n%1\nScegliere un altro nome.")
            .arg(PathText(status.path));
    return QStringLiteral("Report NON scritto: errore sul file\n%1\n(%2).")
        .arg(PathText(status.path), ReasonText(status.error));
}

// Takes the reason as text, not as an error code, so a caller can also give one that no code
// stands for.
QString DeleteFailedText(const std::filesystem::path& path, const QString& reason)
{
    return QStringLiteral("Impossibile cancellare il file archivio\n%1\n(%2).").arg(PathText(path), reason);
}
