/*
 * Checks ahead of a run whether the log file can be written, and writes the finished document to
 * it afterwards. The check reports a problem as text, while the write throws. Both clear errno
 * before opening the stream, so that a reason left by an earlier call is not reported.
 */
#include "velt/LogFile.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

std::string SystemReason(int error)
{
    // A stream can fail without setting errno; EIO then stands in, so the message never reads as
    // success.
    return std::generic_category().message(error != 0 ? error : EIO);
}

std::string Quoted(const fs::path& file)
{
    std::string text(1, '"');
    text += PathText(file);
    text += '"';
    return text;
}

} // namespace

std::optional<std::string> LogFileProblem(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (fs::is_directory(status))
        return Quoted(file) + " is a folder, not a file";

    // Taken before the probe, whose opening creates a missing file; only a file the probe made is
    // removed again.
    const bool existed = fs::exists(status);
    errno = 0;
    // Appending leaves an existing log untouched until the run writes the new one.
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe)
        return "cannot write " + Quoted(file) + ": " + SystemReason(errno);
    probe.close();
    if (!existed)
        fs::remove(file, error);
    return std::nullopt;
}

void WriteLogFile(const fs::path& file, const InstallLog& log)
{
    // Half a document in the file would read as a run that stopped half-way.
    if (!log.KeepsDocument())
        throw std::logic_error("WriteLogFile: the log keeps no document");
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
    {
        // The log is still alive, so its destructor has not added the closing yet.
        out << log.Document() << LogDocumentClosing;
        // Brings out write errors still hidden in the buffer before the stream is tested.
        out.flush();
    }
    if (!out)
        throw InstallError("Unable to write the log to " + Quoted(file) + ": " +
                           SystemReason(errno));
}
