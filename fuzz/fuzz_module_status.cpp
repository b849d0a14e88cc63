// The module's status record arrives over the serial line as raw bytes; decoding takes its
// fields only from a record whose length byte matches, and leaves the copy alone otherwise.
#include "FuzzCheck.h"
#include "ModuleStatus.h"

namespace {

QByteArray fieldsOf(const ModuleStatusRecord &s)
{
    QByteArray d;
    d += char(s.length);
    d += char(s.reserved1);
    d += char(s.bootMajor);
    d += char(s.bootMinor);
    d += char(s.reserved4);
    d += char(s.runMajor);
    d += char(s.runMinor);
    d += char(s.runMarker);
    for (uint8_t b : s.mac)
        d += char(b);
    for (uint16_t w : {s.bootCrcSecond, s.bootCrcFirst, s.runCrcSecond, s.runCrcFirst}) {
        d += char(w >> 8);
        d += char(w & 0xFF);
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The length byte cannot count more.
    if (size > 300)
        return 0;
    const QByteArray record(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ModuleInfo info;
    info.statusRecord.runMarker = 0x42;
    const QByteArray before = fieldsOf(info.statusRecord);
    const StatusDecode result = decodeStatusRecord(record, info.statusRecord);
    switch (result) {
    case StatusDecode::Ok:
        FUZZ_CHECK(record.size() >= MinStatusRecordLength && record.size() <= 255);
        FUZZ_CHECK(fieldsOf(info.statusRecord) == record.left(MinStatusRecordLength));
        FUZZ_CHECK(info.statusRecord.checksum == static_cast<uint8_t>(record.back()));
        break;
    case StatusDecode::Empty:
        FUZZ_CHECK(record.isEmpty());
        FUZZ_CHECK(fieldsOf(info.statusRecord) == before);
        break;
    case StatusDecode::LengthMismatch:
    case StatusDecode::TooShort:
        FUZZ_CHECK(fieldsOf(info.statusRecord) == before);
        break;
    }
    // A record whose last byte is its checksum passes the module's own test.
    if (!record.isEmpty()) {
        QByteArray sealed = record;
        sealed.back() = static_cast<char>(statusChecksum(record));
        FUZZ_CHECK(statusChecksum(sealed) == static_cast<uint8_t>(sealed.back()));
    }
    info.bootloaderString = record.left(BootloaderStringMax);
    FUZZ_CHECK(!moduleInfoText(info).isEmpty());
    return 0;
}
