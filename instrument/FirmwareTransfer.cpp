/*
 * Loads an S-record firmware file, checks it, and then drives the instrument over the USB pipes
 * through flash mode, a block-by-block erase and a line-by-line write. The order is fixed:
 * WriteFirmware loads the file, drains the link, then calls startFlashMode, EraseFlash, sends
 * #WRITE and sends each line. A registry value under RegFirmwareIncomplete is set as soon as
 * #FLASH goes out and is cleared only after the last line is accepted, and IncompleteNote reads it
 * so that later failures say so. Most failures go through fail, which ends the program; a rejected
 * file and a refused #WRITE return a TransferResult instead.
 */
#include "instrument/FirmwareTransfer.h"

#include "common/AppGlobals.h"
#include "common/Language.h"
#include "instrument/UsbProtocol.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/EndProgram.h"
#include "platform/FileIo.h"
#include "platform/PathText.h"
#include "platform/NumText.h"
#include "platform/Registry.h"

#include <QRegularExpression>

namespace {

// Larger than any firmware the instruments take; a bigger file is no firmware.
constexpr qint64 kMaxFirmwareBytes = 16 * 1024 * 1024;

// The instrument answers #ERASE and #WRITE with this text; a stray copy that arrives while blocks
// are being erased or lines written is passed over as an idle round.
const QByteArray kInitSuccess("INIT.SUCCESS");

// Once "#FLASH" went out, the instrument's firmware is no longer sure to be
// whole: every failure from then on says so.
bool FirmwareMayBeIncomplete()
{
    // The value is non-empty from the moment startFlashMode sends #FLASH until WriteFirmware
    // clears it after the last line.
    return !RegStrGet(RegKeySystem, RegFirmwareIncomplete).isEmpty();
}

QString IncompleteNote()
{
    return FirmwareMayBeIncomplete() ? QStringLiteral("\r\n\r\n") + Global::UiText.value(UiFirmwareIncomplete)
                                     : QString();
}

// Never returns: it logs the line, closes the link, shows the text under `key` together with the
// incomplete note, and ends the program, so callers need no error path after it.
[[noreturn]] void fail(int key, const QString& line)
{
    UsbLink::noteFailure(QStringLiteral("firmware transfer: ") + line);
    CloseLinkAfterFailure();
    ShowLinkFailure(key, IncompleteNote());
    EndProgramNow();
}

void send(const QByteArray& bytes)
{
    if (!UsbLink::writePipe(Global::hPipeOut, bytes))
        fail(UiSendFailed, QStringLiteral("write of %1 failed").arg(UsbLink::printable(bytes)));
}

// A negative `timeoutMs` uses the global read time-out. Any read that times out or fails ends the
// program through fail, so an empty result here is a read that succeeded but brought no bytes.
QByteArray readAnswer(const char* expected, int timeoutMs = -1)
{
    const int limit = timeoutMs < 0 ? Global::UsbReadTimeoutMs : timeoutMs;
    auto r = UsbLink::readPipe(Global::hPipeIn, UsbLink::AnswerSize, limit);
    if (!r.ok())
        fail(UiReadFailed, QStringLiteral("expected %1, the read %2")
                               .arg(QString::fromLatin1(expected),
                                    r.status == UsbReadStatus::TimedOut
                                        ? QStringLiteral("timed out after %1 ms").arg(limit)
                                        : QStringLiteral("failed")));
    return r.bytes;
}

// One more idle round (an empty read or a passed-over "INIT.SUCCESS");
// beyond the idle limit the wait counts as a failed read.
void idleRound(const IdleDeadline& idle, const char* expected)
{
    // The deadline is created by the caller before its loop, so the idle limit runs across every
    // idle round of one wait.
    if (idle.expired())
        fail(UiReadFailed, QStringLiteral("expected %1, got only idle answers for %2 ms")
                               .arg(QString::fromLatin1(expected))
                               .arg(Global::UsbIdleLimitMs));
}

void runEvents(const TransferHooks& hooks)
{
    if (hooks.processEvents)
        hooks.processEvents();
}

QString got(const QByteArray& answer)
{
    return QStringLiteral(", got ") + UsbLink::printable(answer);
}

// A line as the transfer sends it: without blanks and CRs around it.
QByteArray TrimmedLine(const QByteArray& line)
{
    // Only blanks, tabs and CRs are trimmed, so " S1 0A\r" becomes "S1 0A". A line feed left
    // inside a line is kept.
    qsizetype b = 0;
    qsizetype e = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (b < e && blank(line[b]))
        ++b;
    while (e > b && blank(line[e - 1]))
        --e;
    return line.mid(b, e - b);
}

bool IsEndRecord(const QByteArray& line)
{
    // S7, S8 and S9, with either case of S, count as end records.
    return line.size() >= 2 && (line[0] == 'S' || line[0] == 's') && line[1] >= '7' && line[1] <= '9';
}

void startFlashMode(const QString& fileName)
{
    send("#FLASH");
    // From here on the instrument may be in flash mode.
    RegStrSet(RegKeySystem, RegFirmwareIncomplete, fileName.isEmpty() ? QStringLiteral("?") : fileName);
    QByteArray answer = readAnswer("\"#READY\"");
    if (answer != "#READY")
        fail(UiFlashModeRefused, QStringLiteral("expected \"#READY\" to #FLASH") + got(answer));
}

} // namespace

std::optional<FirmwareImage> LoadFirmwareFile(const QString& path, QString* why)
{
    auto reject = [&](const QString& reason) -> std::optional<FirmwareImage> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const std::optional<DiskStatus> info = path.isEmpty() ? std::nullopt : StatusOf(path);
    if (!info || info->kind != DiskKind::File)
        return reject(QStringLiteral("no such file"));
    // The size is taken from the file status before the file is read, so an oversized file is
    // never loaded.
    if (info->size > kMaxFirmwareBytes)
        return reject(QStringLiteral("file too large"));
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        return reject(QStringLiteral("cannot be read"));

    // Records end in CR LF (a lone CR ends one as well). A line feed without
    // its CR would stay part of the record the instrument is sent.
    for (qsizetype i = 0, line = 1; i < bytes->size(); ++i) {
        const char c = bytes->at(i);
        if (c == '\r' && i + 1 < bytes->size() && bytes->at(i + 1) == '\n')
            ++i;
        if (c == '\n')
            return reject(QStringLiteral("line %1 ends in a line feed without a carriage return").arg(line));
        if (c == '\r')
            ++line;
    }

    static const QRegularExpression record(QStringLiteral("^[Ss][0-9][0-9A-Fa-f]*$"));
    FirmwareImage image;
    // The length counts every byte of the file, line ends included, and WriteFirmware uses it as
    // the total for its progress.
    image.length = bytes->size();
    QByteArray last;
    const QList<QByteArray> raw = AnsiCodec::splitLineBytes(*bytes);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QByteArray line = TrimmedLine(raw[i]);
        // Empty lines stay in `lines` so that the progress still steps through them; only
        // non-empty lines are checked and sent.
        image.lines.append(line);
        if (line.isEmpty())
            continue;
        if (line.size() > UsbLink::CommandBufferSize)
            return reject(QStringLiteral("line %1 is longer than 65 characters").arg(i + 1));
        if (!record.match(QString::fromLatin1(line)).hasMatch())
            return reject(QStringLiteral("line %1 is not an S-record").arg(i + 1));
        // Only the last non-empty line has to be an end record.
        last = line;
    }
    if (last.isEmpty())
        return reject(QStringLiteral("no S-record"));
    if (!IsEndRecord(last))
        return reject(QStringLiteral("the last record is no end record (S7, S8, S9)"));
    return image;
}

QString FirmwareFileBadText(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    // "/a/b.mot" gives folder "/a", "/b.mot" gives "/", and "b.mot" (no slash, index -1) gives an
    // empty folder with the whole path as the name.
    const QString folder = slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    return Global::UiText.value(UiFirmwareFileBad) + QStringLiteral("\r\n\r\n") +
           UiTextOr(UiFirmwareFileName, QStringLiteral("File:")) + u' ' + name + QStringLiteral("\r\n") +
           UiTextOr(UiFirmwareFolder, QStringLiteral("Folder looked in:")) + u' ' + folder;
}

int TransferProgress(qint64 remaining, qint64 length)
{
    if (length <= 0)
        return 100;
    // For example, 250 bytes remaining of 1000 gives 100 - CLng(25.0) = 75. A length of zero or
    // less reports 100 at once.
    return 100 - NumText::CLng(double(remaining) * 100.0 / double(length));
}

void StartFlashMode()
{
    startFlashMode(PathFileName(Global::FirmwareFilePath));
}

void EraseFlash(const TransferHooks& hooks)
{
    runEvents(hooks);
    send("#ERASE");
    QByteArray answer;
    {
        IdleDeadline idle;
        for (;;) {
            // Empty answers keep the wait going, with the erase time-out on each read, until the
            // idle limit ends the program.
            answer = readAnswer("\"INIT.SUCCESS\" to #ERASE", Global::UsbEraseTimeoutMs);
            if (!answer.isEmpty())
                break;
            idleRound(idle, "\"INIT.SUCCESS\" to #ERASE");
        }
    }
    if (answer != kInitSuccess)
        fail(UiEraseRefused, QStringLiteral("expected \"INIT.SUCCESS\" to #ERASE") + got(answer));

    // Blocks 1 to 14 are each sent as one hex digit, '1' to 'E', and each must be answered "ERASE
    // SUCCESS". A lone "0" then follows, with no answer read.
    for (int k = 1; k <= 14; ++k) {
        const QByteArray block(1, "0123456789ABCDEF"[k]);
        send(block);
        IdleDeadline idle;
        for (;;) {
            answer = readAnswer("\"ERASE SUCCESS\"", Global::UsbEraseTimeoutMs);
            if (answer != kInitSuccess)
                break;
            idleRound(idle, "\"ERASE SUCCESS\"");
        }
        if (answer != "ERASE SUCCESS")
            fail(UiBlockNotErased,
                 QStringLiteral("expected \"ERASE SUCCESS\" to block %1").arg(QString::fromLatin1(block)) +
                     got(answer));
    }
    send("0");
}

TransferResult WriteFirmware(const QString& path, const TransferHooks& hooks)
{
    QString why;
    const auto image = LoadFirmwareFile(path, &why);
    if (!image) {
        UsbLink::noteFailure(QStringLiteral("firmware file %1 refused: %2").arg(path, why));
        MsgBox(FirmwareFileBadText(path), vbOKOnly | vbCritical, Global::UiText.value(UiLinkErrorTitle));
        return TransferResult::FileRejected;
    }

    // What the instrument said since the start-up check is not an answer to
    // the update.
    DrainLink();
    startFlashMode(PathFileName(path));
    EraseFlash(hooks);

    send("#WRITE");
    bool accepted = false;
    QByteArray answer;
    // At most two answers are read. NULs are dropped and only the first 12 bytes are compared, so
    // extra text after INIT.SUCCESS is still accepted.
    for (int i = 0; i < 2 && !accepted; ++i) {
        answer = DropNul(readAnswer("\"INIT.SUCCESS\" to #WRITE"));
        accepted = answer.left(12) == kInitSuccess;
    }
    // The instrument does not take the firmware, though it was erased: a
    // failure, never a finished update, but one the program survives.
    if (!accepted) {
        UsbLink::noteFailure(QStringLiteral("firmware transfer: expected \"INIT.SUCCESS\" to #WRITE") + got(answer));
        ShowLinkFailure(UiLineNotAccepted, IncompleteNote());
        return TransferResult::NotAccepted;
    }

    qint64 remaining = image->length;
    for (const QByteArray& line : image->lines) {
        remaining -= line.size();
        // Lines starting with "S0" are never sent, but their bytes still count toward the
        // progress.
        if (!line.isEmpty() && !line.startsWith("S0")) {
            send(line);
            IdleDeadline idle;
            for (;;) {
                answer = readAnswer("\"READY\" or \"WRITE SUCCESS\"");
                // Each empty answer lets the interface process events before counting an idle
                // round; a stray INIT.SUCCESS counts as idle without doing so.
                if (answer.isEmpty()) {
                    runEvents(hooks);
                    idleRound(idle, "\"READY\" or \"WRITE SUCCESS\"");
                    continue;
                }
                if (answer == kInitSuccess) {
                    idleRound(idle, "\"READY\" or \"WRITE SUCCESS\"");
                    continue;
                }
                break;
            }
            if (answer != "READY" && answer != "WRITE SUCCESS")
                fail(UiLineNotAccepted, QStringLiteral("expected \"READY\" or \"WRITE SUCCESS\" to %1")
                                                .arg(UsbLink::printable(line)) +
                                            got(answer));
        }
        if (hooks.progress)
            hooks.progress(TransferProgress(remaining, image->length));
        runEvents(hooks);
    }
    // The value is cleared only here, after every line was accepted. A transfer that ends earlier
    // leaves it set, and UpdateLeftIncomplete then offers the update again at the next start.
    RegStrSet(RegKeySystem, RegFirmwareIncomplete, QString());
    if (hooks.progress)
        hooks.progress(100);
    return TransferResult::Written;
}
