/*
 * Forwards the link's calls to the transport in Global::InstrumentTransport, and creates a libusb
 * transport on first use when none is installed. readPipe either hands one read to the transport
 * or, while a wait hook is set, cuts the wait into slices timed on the transport's clock and calls
 * the hook between them. closeAll closes the three handles only when the open flag says they are
 * open, and always clears the flag. The other helpers record a failure line and render bytes for
 * logs.
 */
#include "platform/UsbLink.h"

#include "platform/UsbTransportLibusb.h"

#include <QDebug>

namespace UsbLink {

UsbTransport& transport()
{
    // Made only when asked for, so a transport installed before the first call is the one used;
    // after setTransport with an empty pointer, the next call makes a libusb transport again.
    if (!Global::InstrumentTransport)
        Global::InstrumentTransport = std::make_shared<LibUsbTransport>();
    return *Global::InstrumentTransport;
}

void setTransport(std::shared_ptr<UsbTransport> t)
{
    Global::InstrumentTransport = std::move(t);
}

int openMask()
{
    return transport().openDevice(VendorId, ProductId);
}

int openPipe(int device, int pipe)
{
    return transport().openPipe(device, InterfaceNo, pipe);
}

void closePipe(int pipeHandle)
{
    transport().closePipe(pipeHandle);
}

void closeDevice(int device)
{
    transport().closeDevice(device);
}

bool writePipe(int pipeHandle, const QByteArray& bytes)
{
    return transport().write(pipeHandle, bytes, Global::UsbReadTimeoutMs);
}

ReadResult readPipe(int pipeHandle, int maxLength, int timeoutMs)
{
    // A negative time-out means the link's own: -1 gives Global::UsbReadTimeoutMs.
    const int limit = timeoutMs < 0 ? Global::UsbReadTimeoutMs : timeoutMs;
    ReadResult r;
    if (!Global::UsbWaitHook) {
        r.status = transport().read(pipeHandle, r.bytes, maxLength, limit);
    } else {
        // A long wait in short reads, the windows repainted between them. A
        // packet arrives whole within one read, so nothing is lost between
        // the slices.
        const qint64 end = clockMs() + limit;
        for (;;) {
            // Each slice waits at most UsbWaitSliceMs or whatever is left: a 100 ms limit gives
            // slices of 40, 40 and 20.
            const int left = int(qMax<qint64>(0, end - clockMs()));
            r.status = transport().read(pipeHandle, r.bytes, maxLength, qMin(left, Global::UsbWaitSliceMs));
            // Only a timed-out slice before the end goes round again; an answer, a failure or the
            // end stops the loop.
            if (r.status != UsbReadStatus::TimedOut || clockMs() >= end)
                break;
            // The hook is checked anew on each slice, so a hook cleared during a read is not
            // called.
            if (Global::UsbWaitHook)
                Global::UsbWaitHook();
        }
    }
    // Callers never see more than maxLength bytes, whatever the transport returned.
    if (r.bytes.size() > maxLength)
        r.bytes.truncate(maxLength);
    return r;
}

qint64 clockMs()
{
    return transport().clockMs();
}

bool passTime(int ms)
{
    return transport().passTime(ms);
}

void closeAll()
{
    // Uses the installed transport directly rather than transport(), so a close at the end never
    // creates a libusb transport just to close nothing.
    if (Global::UsbOpenFlag && Global::InstrumentTransport) {
        Global::InstrumentTransport->closePipe(Global::hPipeOut);
        Global::InstrumentTransport->closePipe(Global::hPipeIn);
        Global::InstrumentTransport->closeDevice(Global::hUsbDevice);
    }
    Global::UsbOpenFlag = false;
}

void noteFailure(const QString& line)
{
    Global::UsbLastFailure = line;
    qWarning().noquote() << "instrument link:" << line;
}

QString printable(const QByteArray& bytes)
{
    QString s;
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        // A backslash is escaped as well, so a literal one cannot be mistaken for an escape:
        // "#FREE" and a NUL print as "#FREE\x00" in quotes.
        if (u >= 0x20 && u < 0x7F && u != '\\')
            s += QChar(u);
        else
            s += QStringLiteral("\\x%1").arg(u, 2, 16, QChar(u'0'));
    }
    return u'"' + s + u'"';
}

} // namespace UsbLink
