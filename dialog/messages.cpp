#include "dialog/messages.h"

#include <cerrno>

namespace dialog {
namespace {

// The system's own words for a reason we have none for: UTF-8 as it comes.
std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int more = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (more < 0 || i + std::size_t(more) >= text.size()) {
            out.push_back(u'?');
            ++i;
            continue;
        }
        char32_t c = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(more) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

}  // namespace

std::u16string ReasonText(const std::error_code& error)
{
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
        case ENOSPC: return u"disco pieno";
        case EACCES:
        case EPERM: return u"accesso negato";
        case EROFS: return u"disco di sola lettura";
        case EISDIR: return u"al suo posto c'\u00e8 una cartella";
        case ENOENT:
        case ENOTDIR: return u"la cartella non esiste";
        case EIO: return u"errore di lettura o scrittura";
        case EBUSY: return u"il file \u00e8 aperto in un altro programma";
        default: break;
        }
    }
    return FromUtf8(error.message());
}

std::u16string PathText(const std::filesystem::path& path)
{
    return path.u16string();
}

std::u16string RecordFailedText(const archive::FileStatus& status)
{
    return u"Conteggio NON registrato: impossibile scrivere il file archivio\n" + PathText(status.path) + u"\n(" +
           ReasonText(status.error) + u").\nIl conteggio resta sul foglio: premere di nuovo REGISTRA.";
}

std::u16string ReportFailedText(const archive::FileStatus& status)
{
    if (status.failure == archive::FileStatus::Failure::IsArchive)
        return u"Il report non pu\u00f2 sostituire il file archivio\n" + PathText(status.path) +
               u"\nScegliere un altro nome.";
    return u"Report NON scritto: errore sul file\n" + PathText(status.path) + u"\n(" + ReasonText(status.error) +
           u").";
}

std::u16string DeleteFailedText(const std::filesystem::path& path, const std::error_code& error)
{
    return u"Impossibile cancellare il file archivio\n" + PathText(path) + u"\n(" + ReasonText(error) + u").";
}

}  // namespace dialog
