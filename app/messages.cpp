#include "app/messages.h"

#include <cerrno>

QString ReasonText(const std::error_code& error)
{
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
        case ENOSPC: return QStringLiteral("disco pieno");
        case EACCES:
        case EPERM: return QStringLiteral("accesso negato");
        case EROFS: return QStringLiteral("disco di sola lettura");
        case EISDIR: return QStringLiteral("al suo posto c'è una cartella");
        case ENOENT:
        case ENOTDIR: return QStringLiteral("la cartella non esiste");
        case EIO: return QStringLiteral("errore di lettura o scrittura");
        default: break;
        }
    }
    return QString::fromLocal8Bit(error.message());
}

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

QString RecordFailedText(const archive::FileStatus& status)
{
    return QStringLiteral("Conteggio NON registrato: impossibile scrivere il file archivio\n%1\n(%2).\n"
                          "Il conteggio resta sul foglio: premere di nuovo REGISTRA.")
        .arg(PathText(status.path), ReasonText(status.error));
}

QString ReportFailedText(const archive::FileStatus& status)
{
    if (status.failure == archive::FileStatus::Failure::IsArchive)
        return QStringLiteral("Il report non può sostituire il file archivio\n%1\nScegliere un altro nome.")
            .arg(PathText(status.path));
    return QStringLiteral("Report NON scritto: errore sul file\n%1\n(%2).")
        .arg(PathText(status.path), ReasonText(status.error));
}

QString DeleteFailedText(const std::filesystem::path& path, const std::error_code& error)
{
    return QStringLiteral("Impossibile cancellare il file archivio\n%1\n(%2).")
        .arg(PathText(path), ReasonText(error));
}
