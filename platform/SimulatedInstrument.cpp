/*
 * Plays a USB instrument for tests through open, write, read and close calls, logging every
 * exchange in log. Each accepted write runs respond, a small state machine with normal commands, a
 * clock step after #RTC_SET, and a flash mode that erases blocks 1 to 14 and then takes S-records.
 * Its answer packets are queued in pending, each with a ready time. Each read takes the front
 * packet once it is ready, splitting it at maxLength. Time is either counted in passed or really
 * slept, and many fields script failures, delays, stalls and silences by write or read number.
 */
#include "platform/SimulatedInstrument.h"

#include "platform/UsbLink.h"

#include <QDebug>
#include <QString>
#include <QThread>

#include <algorithm>

namespace {

// Erase block number of a one-byte block command ("1" to "9", "A" to "E"), or 0.
int blockNumber(const QByteArray& bytes)
{
    // Only a one-byte command names a block: "7" gives 7, "C" gives 12, while "0" or lowercase "c"
    // gives 0, which callers take as no block.
    if (bytes.size() != 1)
        return 0;
    char c = bytes[0];
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'E')
        return c - 'A' + 10;
    return 0;
}

bool isClockText(const QByteArray& bytes)
{
    // Exactly twelve ASCII digits; what the digits mean is not checked.
    return bytes.size() == 12 && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The end record of an S-record file ("S7", "S8" or "S9", any case).
bool isEndRecord(const QByteArray& line)
{
    // Only the first two characters are looked at, so "S9" alone counts; length and checksum are
    // not checked.
    return line.size() >= 2 && (line[0] == 'S' || line[0] == 's') && line[1] >= '7' && line[1] <= '9';
}

} // namespace

// Under own time a wait only adds to passed, so nothing sleeps; otherwise the thread really
// sleeps. Zero or negative waits do nothing.
void SimulatedInstrument::waitFor(int ms)
{
    if (ms <= 0)
        return;
    if (ownTime)
        passed += ms;
    else
        QThread::msleep(ulong(ms));
}

// Moves simulated time forward; on real time it does nothing and returns false.
bool SimulatedInstrument::passTime(int ms)
{
    if (!ownTime)
        return false;
    waitFor(ms);
    return true;
}

void SimulatedInstrument::answerOnce(const QByteArray& command, const QList<QByteArray>& packets)
{
    // Each call queues one more answer for the same command; write takes them first in, first out,
    // one per write, ahead of answerOverride and in place of respond's answer.
    onceAnswers[command].push_back(packets);
}

void SimulatedInstrument::leaveStale(const QList<QByteArray>& packets)
{
    // Queued with ready time 0, so they can be read at once and come before any answer to the next
    // command.
    for (const QByteArray& p : packets)
        pending.push_back({p, 0});
}

void SimulatedInstrument::powerCycle()
{
    // Drops queued and held packets and the mode flags, but keeps records, firmwareIntact,
    // eraseFinished, the log and the counters, so a broken flash leaves the firmware broken.
    pending.clear();
    held.clear();
    inFlashMode = erasing = writingFirmware = awaitingClock = stalled = false;
}

QList<QByteArray> SimulatedInstrument::writes() const
{
    // Only accepted writes, in order; failed writes are left out.
    QList<QByteArray> w;
    for (const Exchange& e : log)
        if (e.kind == Exchange::Write)
            w.append(e.bytes);
    return w;
}

QStringList SimulatedInstrument::transcript() const
{
    // One line per logged exchange, in log order; pipe 1 is the in pipe and 0 the out pipe.
    QStringList lines;
    for (const Exchange& e : log) {
        switch (e.kind) {
        case Exchange::OpenDevice:
            lines << QStringLiteral("open device");
            break;
        case Exchange::OpenDeviceFailed:
            lines << QStringLiteral("open device: failed");
            break;
        case Exchange::OpenPipe:
            lines << QStringLiteral("open pipe %1").arg(e.pipe);
            break;
        case Exchange::OpenPipeFailed:
            lines << QStringLiteral("open pipe %1: failed").arg(e.pipe);
            break;
        case Exchange::ClosePipe:
            lines << QStringLiteral("close pipe %1").arg(e.pipe);
            break;
        case Exchange::CloseDevice:
            lines << QStringLiteral("close device");
            break;
        case Exchange::Write:
            lines << QStringLiteral("write ") + UsbLink::printable(e.bytes);
            break;
        case Exchange::WriteFailed:
            lines << QStringLiteral("write ") + UsbLink::printable(e.bytes) + QStringLiteral(": failed");
            break;
        case Exchange::Read:
            lines << QStringLiteral("read ") + UsbLink::printable(e.bytes);
            break;
        case Exchange::ReadTimedOut:
            lines << QStringLiteral("read: timed out");
            break;
        case Exchange::ReadFailed:
            lines << QStringLiteral("read: failed");
            break;
        }
    }
    return lines;
}

int SimulatedInstrument::openDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    // onOpen gets the number of open attempts so far, failed ones included, starting at 1.
    if (onOpen)
        onOpen(++opensSeen);
    // A negative openFailures fails every open; a positive one fails that many opens with the
    // right ids, counting down, so 2 fails the first two and lets the third through. Wrong ids
    // fail without using up the count.
    bool fails = openFailures < 0 || vendorId != 0x0547 || productId != 0x2002;
    if (!fails && openFailures > 0) {
        --openFailures;
        fails = true;
    }
    if (fails) {
        log.append({Exchange::OpenDeviceFailed, {}, -1});
        return -1;
    }
    deviceOpen = true;
    log.append({Exchange::OpenDevice, {}, -1});
    return DeviceHandle;
}

int SimulatedInstrument::openPipe(int device, int interfaceNo, int pipe)
{
    // Only interface 0 with pipe 1 (in) or 0 (out) on the open device succeeds; inPipeFails and
    // outPipeFails fail just that pipe.
    bool fails = device != DeviceHandle || !deviceOpen || interfaceNo != 0 || (pipe != 0 && pipe != 1) ||
                 (pipe == 1 && inPipeFails) || (pipe == 0 && outPipeFails);
    if (fails) {
        log.append({Exchange::OpenPipeFailed, {}, pipe});
        return -1;
    }
    log.append({Exchange::OpenPipe, {}, pipe});
    if (pipe == 1) {
        inOpen = true;
        return InPipeHandle;
    }
    outOpen = true;
    return OutPipeHandle;
}

void SimulatedInstrument::closePipe(int pipeHandle)
{
    // A pipe that is not open is ignored and nothing is logged, so a double close leaves one
    // entry.
    if (pipeHandle == InPipeHandle && inOpen) {
        inOpen = false;
        log.append({Exchange::ClosePipe, {}, 1});
    } else if (pipeHandle == OutPipeHandle && outOpen) {
        outOpen = false;
        log.append({Exchange::ClosePipe, {}, 0});
    }
}

void SimulatedInstrument::closeDevice(int device)
{
    // A wrong or already closed handle does nothing.
    if (device != DeviceHandle || !deviceOpen)
        return;
    // Both pipes close with the device, without pipe entries in the log, and a stall or armed read
    // failure ends here.
    deviceOpen = inOpen = outOpen = false;
    failNextRead = false;
    stalled = false;
    // By default unread answers vanish with the close; with keepPendingAcrossClose they stay in
    // pending, readable at once after the next open.
    if (!keepPendingAcrossClose) {
        pending.clear();
        held.clear();
    } else if (lateStale) {
        // The rest of the old answer comes only once the instrument is
        // spoken to again.
        held.insert(held.end(), pending.begin(), pending.end());
        pending.clear();
    }
    log.append({Exchange::CloseDevice, {}, -1});
}

bool SimulatedInstrument::write(int pipeHandle, const QByteArray& bytes, int /*timeoutMs*/)
{
    // A refused write is logged but not numbered, so failWriteAt counts only writes that reached
    // an open out pipe.
    if (pipeHandle != OutPipeHandle || !outOpen || !deviceOpen) {
        log.append({Exchange::WriteFailed, bytes, 0});
        return false;
    }
    // Writes are numbered from 1; failWriteAt, answerOverride, silentAfterWrite and
    // failReadAfterWrite all go by this number.
    const int n = ++writesSeen;
    if (failWriteAt == n) {
        log.append({Exchange::WriteFailed, bytes, 0});
        return false;
    }
    log.append({Exchange::Write, bytes, 0});

    // An old answer held back comes first.
    pending.insert(pending.end(), held.begin(), held.end());
    held.clear();

    // The instrument acts on every command; a scripted answer only
    // replaces what it says back.
    answerDelayMs = 0;
    QList<QByteArray> answer = respond(bytes);
    auto once = onceAnswers.find(bytes);
    // answerOverride returning nullopt keeps respond's answer.
    if (once != onceAnswers.end() && !once->empty()) {
        answer = once->front();
        once->pop_front();
    } else if (auto given = answerOverride ? answerOverride(bytes, n) : std::nullopt) {
        answer = *given;
    }
    // silent mutes every answer; silentAfterWrite 3 lets writes 1 and 2 answer and mutes the rest.
    // The command's state change in respond still happens.
    bool mute = silent || (silentAfterWrite > 0 && n >= silentAfterWrite);
    if (!mute)
        for (const QByteArray& p : answer)
            pending.push_back({p, now() + answerDelayMs});
    // Armed after the answer is queued, so the next read fails and the answer waits for the read
    // after it.
    if (failReadAfterWrite == n)
        failNextRead = true;
    return true;
}

UsbReadStatus SimulatedInstrument::read(int pipeHandle, QByteArray& out, int maxLength, int timeoutMs)
{
    out.clear();
    // Any read on a wrong or closed pipe, or with no room, fails and is logged.
    if (pipeHandle != InPipeHandle || !inOpen || !deviceOpen || maxLength <= 0) {
        log.append({Exchange::ReadFailed, {}, 1});
        return UsbReadStatus::Failed;
    }
    if (failNextRead) {
        failNextRead = false;
        log.append({Exchange::ReadFailed, {}, 1});
        return UsbReadStatus::Failed;
    }
    // stallAtRead k stalls at the k-th data read, but only when something is queued: after two
    // packets were taken, k = 3 stalls instead of giving the third.
    if (!pending.empty() && !stalled && stallAtRead > 0 && dataReads + 1 >= stallAtRead) {
        stalled = true; // once: it lasts until the device is closed
        stallAtRead = 0;
    }
    if (pending.empty() || stalled) {
        // With nothing to give, own time passes the whole timeout, while real time sleeps at most
        // idleWaitCapMs.
        waitFor(ownTime ? timeoutMs : std::min(timeoutMs, idleWaitCapMs));
        log.append({Exchange::ReadTimedOut, {}, 1});
        return UsbReadStatus::TimedOut;
    }
    // A packet not ready yet is waited for up to the timeout: ready in 50 ms with a 20 ms timeout,
    // the read waits 20 ms, times out, and the packet stays queued.
    if (const qint64 wait = pending.front().readyAt - now(); wait > 0) {
        waitFor(int(std::min<qint64>(timeoutMs, wait)));
        // A packet that arrived while the read waited is taken, however long
        // the sleep really took.
        if (pending.front().readyAt > now()) {
            log.append({Exchange::ReadTimedOut, {}, 1});
            return UsbReadStatus::TimedOut;
        }
    }
    // packetDelayMs delays every packet; when it exceeds the timeout, the read waits the timeout,
    // times out, and keeps the packet.
    if (packetDelayMs > 0) {
        waitFor(std::min(timeoutMs, packetDelayMs));
        if (packetDelayMs > timeoutMs) {
            log.append({Exchange::ReadTimedOut, {}, 1});
            return UsbReadStatus::TimedOut;
        }
    }
    // dataReads counts only reads that reach a packet; failReadAt k fails the k-th of these and
    // leaves the packet queued.
    ++dataReads;
    if (failReadAt == dataReads) {
        log.append({Exchange::ReadFailed, {}, 1});
        return UsbReadStatus::Failed;
    }
    QByteArray packet = pending.front().bytes;
    pending.pop_front();
    // A long packet is split and the rest goes back to the front, ready at once: 100 bytes with
    // maxLength 64 give 64 now and 36 at the next read.
    if (packet.size() > maxLength) {
        pending.push_front({packet.mid(maxLength), 0});
        packet.truncate(maxLength);
    }
    out = packet;
    log.append({Exchange::Read, packet, 1});
    return UsbReadStatus::Ok;
}

QList<QByteArray> SimulatedInstrument::refuse(const QByteArray& bytes, const QString& why)
{
    // Each refusal is kept in refused and warned about, and the instrument says nothing back to
    // that command.
    const QString line = UsbLink::printable(bytes) + QStringLiteral(": ") + why;
    refused << line;
    qWarning().noquote() << "simulated instrument refused" << line;
    return {};
}

QList<QByteArray> SimulatedInstrument::respond(const QByteArray& bytes)
{
    // After #RTC_SET the very next write is taken as the clock; a bad clock is refused and normal
    // commands resume.
    if (awaitingClock) {
        awaitingClock = false;
        if (!isClockText(bytes))
            return refuse(bytes, QStringLiteral("expected the clock as 12 digits after #RTC_SET"));
        clockSetTo = bytes;
        // busyBeforeAck idle packets come before #ACK; 2 gives idle, idle, #ACK, each padded.
        QList<QByteArray> ack(busyBeforeAck, idleAnswer);
        ack.append(QByteArray("#ACK"));
        return decorate(ack, false);
    }

    if (inFlashMode) {
        if (bytes == "#FLASH")
            return refuse(bytes, QStringLiteral("already in flash mode"));
        // #ERASE is allowed once per flash mode; it marks the firmware broken until an end record
        // is written, and its answer comes after eraseDelayMs.
        if (bytes == "#ERASE") {
            if (erasing || eraseFinished)
                return refuse(bytes, QStringLiteral("erase already started"));
            erasing = true;
            firmwareIntact = false;
            nextBlock = 1;
            erasedBlocks.clear();
            answerDelayMs = eraseDelayMs;
            return decorate({QByteArray("INIT.SUCCESS")}, true);
        }
        if (erasing) {
            // "0" ends the erase only after blocks 1 to 14; earlier it is refused and the erase
            // goes on. The end gets no answer.
            if (bytes == "0") {
                if (nextBlock <= 14)
                    return refuse(bytes, QStringLiteral("erase end before block %1").arg(nextBlock));
                erasing = false;
                eraseFinished = true;
                return {};
            }
            const int k = blockNumber(bytes);
            // Blocks must come in order from 1; a repeat or a skip is refused without moving on.
            if (k == 0 || k != nextBlock)
                return refuse(bytes, QStringLiteral("expected erase block %1").arg(nextBlock));
            erasedBlocks.append(k);
            ++nextBlock;
            answerDelayMs = eraseDelayMs;
            return decorate({QByteArray("ERASE SUCCESS")}, true);
        }
        if (bytes == "#WRITE") {
            // #WRITE needs a finished erase and is taken only once.
            if (!eraseFinished || writingFirmware)
                return refuse(bytes, QStringLiteral("#WRITE before the erase was finished"));
            writingFirmware = true;
            return decorate({QByteArray("INIT.SUCCESS")}, true);
        }
        // Every line starting with S is kept; the end record restores the firmware and gets WRITE
        // SUCCESS, other lines get READY.
        if (writingFirmware && (bytes.startsWith('S') || bytes.startsWith('s'))) {
            firmwareLines.append(bytes);
            if (isEndRecord(bytes)) {
                firmwareIntact = true;
                return decorate({QByteArray("WRITE SUCCESS")}, true);
            }
            return decorate({QByteArray("READY")}, true);
        }
        return refuse(bytes, QStringLiteral("not a command of the flash mode"));
    }

    // Without firmware, only #DATE and #INFORMATION_READ can answer, and only with
    // answersWithoutFirmware set; anything else is refused below.
    if (!firmwareIntact && !answersWithoutFirmware)
        return refuse(bytes, QStringLiteral("no firmware"));
    if (bytes == "#DATE" || bytes == "#INFORMATION_READ") {
        // busyAnswers k makes the next k of these queries answer idleAnswer instead, counting down
        // across both commands.
        if (busyAnswers > 0) {
            --busyAnswers;
            return {padded(idleAnswer)};
        }
        return {padded(bytes == "#DATE" ? dateAnswer : informationAnswer)};
    }
    if (!firmwareIntact)
        return refuse(bytes, QStringLiteral("no firmware"));
    if (bytes == "#E2P_READ") {
        QByteArray memory;
        for (const QByteArray& r : records)
            memory += r;
        // The records are joined and cut into packets of packetSize, clamped to 1..64: 130 bytes
        // at 64 give 64, 64 and 2, then #END. Empty memory gives only #END.
        const int size = qBound(1, packetSize, 64);
        QList<QByteArray> packets;
        for (qsizetype at = 0; at < memory.size(); at += size) {
            // The idle packet goes between data packets, never before the first.
            if (idleBetweenPackets && at > 0)
                packets.append(padded(idleAnswer));
            packets.append(padded(memory.mid(at, size)));
        }
        packets.append(padded(QByteArray("#END")));
        return packets;
    }
    if (bytes == "#DELETE") {
        records.clear();
        ++deleteCount;
        return {};
    }
    if (bytes == "#RTC_SET") {
        awaitingClock = true;
        return {};
    }
    if (bytes == "#FLASH") {
        // A new flash mode starts a fresh erase-and-write cycle; firmwareIntact is kept until
        // #ERASE.
        inFlashMode = true;
        erasing = writingFirmware = eraseFinished = false;
        erasedBlocks.clear();
        firmwareLines.clear();
        return {padded(QByteArray("#READY"))};
    }
    return refuse(bytes, QStringLiteral("unknown command"));
}

QByteArray SimulatedInstrument::padded(const QByteArray& packet) const
{
    // Pads with NULs to 64 bytes only when nulPadding is set; packets of 64 bytes or more pass
    // unchanged.
    if (!nulPadding || packet.size() >= 64)
        return packet;
    return packet + QByteArray(64 - packet.size(), '\0');
}

QList<QByteArray> SimulatedInstrument::decorate(const QList<QByteArray>& packets, bool firmwareStep) const
{
    QList<QByteArray> out;
    // Firmware steps get emptyReads unpadded empty packets first, each read as a zero-length
    // packet.
    if (firmwareStep)
        for (int i = 0; i < emptyReads; ++i)
            out.append(QByteArray());
    for (const QByteArray& p : packets)
        out.append(padded(p));
    return out;
}
