/*
 * Implements the instrument link on top of UsbLink, keeping the device and pipe handles and the
 * open flag in Global so that the open, send, read and close procedures share one link. Opening
 * tries the device several times, opens the in and out pipes, closes whatever was already opened
 * when a later step fails, and finally drains stale packets. Sending turns each character into one
 * byte and writes them all at once. Reading takes one packet per call. After a failure, callers
 * drain the link before closing it.
 */
#include "instrument/UsbProtocol.h"

#include "common/AppGlobals.h"
#include "common/SystemHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"
#include "platform/EndProgram.h"

#include <QDebug>

namespace {

// With five tries there are at most four pauses, because no pause follows the last failed try.
constexpr int kOpenTries = 5;

} // namespace

void RegisterLinkCloseAtEnd()
{
    Global::OnEndProgram = [] { UsbLink::closeAll(); };
}

bool IV_TRACER_DEVICE_OPEN(bool showMsg)
{
    bool result = false;
    try {
        RegisterLinkCloseAtEnd();
        for (int attempt = 1; attempt <= kOpenTries; ++attempt) {
            // The flag stays false until both pipes are open, so IV_TRACER_DEVICE_CLOSE does
            // nothing for a half-open link.
            Global::UsbOpenFlag = false;
            Global::hUsbDevice = UsbLink::openMask();
            if (Global::hUsbDevice != -1)
                break;
            if (attempt < kOpenTries)
                LinkPause(Global::UsbOpenRetryWaitMs);
        }
        if (Global::hUsbDevice == -1)
            return false;

        Global::hPipeIn = UsbLink::openPipe(Global::hUsbDevice, UsbLink::PipeIn);
        if (Global::hPipeIn == -1) {
            if (showMsg)
                ShowLinkFailure(UiInPipeFailed);
            UsbLink::closeDevice(Global::hUsbDevice);
            return false;
        }
        Global::hPipeOut = UsbLink::openPipe(Global::hUsbDevice, UsbLink::PipeOut);
        if (Global::hPipeOut == -1) {
            if (showMsg)
                ShowLinkFailure(UiOutPipeFailed);
            UsbLink::closePipe(Global::hPipeIn);
            UsbLink::closeDevice(Global::hUsbDevice);
            return false;
        }
        Global::UsbOpenFlag = true;
        // The drain runs after the flag is set, and its result is ignored: an instrument that
        // never falls silent still counts as opened.
        DrainLink();
        result = true;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        ShowErrorReport(QStringLiteral("IV_TRACER_DEVICE_OPEN"), ToAppError(std::current_exception()));
        result = false;
    }
    return result;
}

void IV_TRACER_DEVICE_CLOSE()
{
    try {
        if (Global::UsbOpenFlag) {
            // The flag is cleared before the handles are closed, so a close that throws still
            // leaves the link counted as closed.
            Global::UsbOpenFlag = false;
            UsbLink::closePipe(Global::hPipeOut);
            UsbLink::closePipe(Global::hPipeIn);
            UsbLink::closeDevice(Global::hUsbDevice);
        }
        Global::UsbOpenFlag = false;
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        Global::UsbOpenFlag = false;
        ShowErrorReport(QStringLiteral("IV_TRACER_DEVICE_CLOSE"), ToAppError(std::current_exception()));
    }
}

bool SolarSend(const QString& command)
{
    QByteArray buffer;
    bool built = Guarded(QStringLiteral("SolarSend"), [&] {
        const QList<uint> chars = command.toUcs4();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            // A command longer than UsbLink::CommandBufferSize is error 9, and a character with no
            // single-byte code is error 6; either way nothing is written.
            if (i >= UsbLink::CommandBufferSize)
                throw AppError(9);
            quint16 code = AnsiCodec::charCode(chars[i]);
            if (code > 0xFF)
                throw AppError(6);
            buffer.append(char(code));
        }
    });
    if (!built)
        return false;
    if (!UsbLink::writePipe(Global::hPipeOut, buffer)) {
        UsbLink::noteFailure(QStringLiteral("write of %1 failed").arg(UsbLink::printable(buffer)));
        ShowLinkFailure(UiSendFailed);
        return false;
    }
    return true;
}

bool IV_TRACER_DEVICE_CHECK()
{
    // The result of the open is not passed on.
    if (IV_TRACER_DEVICE_OPEN(true))
        IV_TRACER_DEVICE_CLOSE();
    return true;
}

void LinkPause(int ms)
{
    if (!UsbLink::passTime(ms))
        Wait(ms);
}

DrainResult DrainLink()
{
    DrainResult result;
    const qint64 start = UsbLink::clockMs();
    qint64 quietSince = start;
    const auto quietFor = [&quietSince] { return UsbLink::clockMs() - quietSince; };
    int dropped = 0;
    for (;;) {
        if (UsbLink::clockMs() - start >= Global::UsbDrainLimitMs) {
            UsbLink::noteFailure(QStringLiteral("expected the instrument to fall silent, it was still sending "
                                                "after %1 ms")
                                     .arg(Global::UsbDrainLimitMs));
            break;
        }
        // The read waits only for what is left of the quiet window, and at least 1 ms. For
        // example, with UsbQuietMs at 200 and 150 ms already quiet, it waits 50 ms.
        const int wait = int(qMax<qint64>(1, Global::UsbQuietMs - quietFor()));
        const auto r = UsbLink::readPipe(Global::hPipeIn, UsbLink::AnswerSize, wait);
        // A failed read ends the drain with quiet left false.
        if (r.status == UsbReadStatus::Failed)
            break;
        const QByteArray bytes = DropNul(r.bytes);
        // A timeout or a packet of only NUL bytes counts as silence, but it ends the drain only
        // once the full quiet window has passed.
        if (r.status == UsbReadStatus::TimedOut || bytes.isEmpty()) {
            if (quietFor() >= Global::UsbQuietMs) {
                result.quiet = true;
                break;
            }
            continue;
        }
        // Any non-empty packet, an idle answer too, restarts the quiet window; only non-idle
        // packets count as data.
        quietSince = UsbLink::clockMs();
        ++dropped;
        if (!IsIdleAnswer(bytes))
            ++result.dataPackets;
        // The first three stale packets are logged one by one, and a larger count is logged once
        // at the end.
        if (dropped <= 3)
            qInfo().noquote() << "instrument link: dropped a stale packet" << UsbLink::printable(r.bytes);
    }
    if (dropped > 3)
        qInfo().noquote() << "instrument link: dropped" << dropped << "stale packets";
    return result;
}

void CloseLinkAfterFailure()
{
    // The drain reads the in pipe, so it runs only while the link is open.
    if (Global::UsbOpenFlag)
        DrainLink();
    IV_TRACER_DEVICE_CLOSE();
}

std::optional<QByteArray> ReadAnswerBytes(int timeoutMs)
{
    // A negative timeout means the default Global::UsbReadTimeoutMs.
    const int limit = timeoutMs < 0 ? Global::UsbReadTimeoutMs : timeoutMs;
    auto r = UsbLink::readPipe(Global::hPipeIn, UsbLink::AnswerSize, limit);
    if (r.ok())
        return r.bytes;
    UsbLink::noteFailure(r.status == UsbReadStatus::TimedOut
                             ? QStringLiteral("expected an answer within %1 ms, got none").arg(limit)
                             : QStringLiteral("expected an answer, the read failed"));
    return std::nullopt;
}

QByteArray DropNul(const QByteArray& bytes)
{
    // Returning the bytes unchanged avoids a copy in the usual case of an answer without NUL
    // bytes.
    if (!bytes.contains('\0'))
        return bytes;
    QByteArray out = bytes;
    out.replace('\0', QByteArray());
    return out;
}

QString AnswerText(const QByteArray& bytes)
{
    return AnsiCodec::decode(DropNul(bytes));
}

bool IsIdleAnswer(const QByteArray& bytes)
{
    const QByteArray a = DropNul(bytes);
    return a.startsWith("#FREE") || a.startsWith("#BUSY") || a.startsWith("#READY");
}

void ShowLinkFailure(int key, const QString& extra)
{
    MsgBox(Global::UiText.value(key) + extra, vbOKOnly | vbCritical, Global::UiText.value(UiLinkErrorTitle));
}
