// The answers to "*IDN?" and "STATUS\r" are the instrument's text; the parsers must take any
// of it and keep what they cut consistent with what came in.
#include "FuzzCheck.h"
#include "InstrumentInfo.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

void checkIdentity(const QByteArray &s)
{
    InstrumentInfo r;
    FUZZ_CHECK(parseIdentity(s, r));
    // With a first field and three commas, the four fields are the answer again.
    if (s.count(',') >= 3 && !s.startsWith(','))
        FUZZ_CHECK(r.manufacturer + ',' + r.instrumentType + ',' + r.serialNumber + ','
                       + r.softwareVersion
                   == s);
    // Only the last field may keep commas; for "A,B,C,D,E" the software version is "D,E", which is
    // what lets the join above equal the input.
    FUZZ_CHECK(!r.manufacturer.contains(',') && !r.instrumentType.contains(',')
               && !r.serialNumber.contains(','));
}

void checkModuleStatus(const QByteArray &s)
{
    InstrumentInfo r;
    FUZZ_CHECK(parseModuleStatus(s, r));
    FUZZ_CHECK(r.sntpEnabled >= -1);
    // The optional "RX: " prefix is not part of the fields, so the comparison runs on what follows
    // it.
    const QByteArray body = s.startsWith("RX: ") ? s.mid(4) : s;
    if (body.count(',') >= 3) {
        // Position of the third comma; for "1,2,3,4" it is 5, so the three fields joined must give
        // "1,2,3".
        const qsizetype third = body.indexOf(',', body.indexOf(',', body.indexOf(',') + 1) + 1);
        FUZZ_CHECK(r.moduleBootloaderVersion + ',' + r.moduleSoftwareVersion + ','
                       + r.moduleStatusExtra
                   == body.left(third));
    }
}

void checkLists(FuzzedDataProvider &in)
{
    QList<QByteArray> list;
    const int items = in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < items; ++i)
        list.append(QByteArray::fromStdString(in.ConsumeRandomLengthString(16)));
    const QByteArray text = QByteArray::fromStdString(in.ConsumeRandomLengthString(16));
    const QByteArray set = QByteArray::fromStdString(in.ConsumeRandomLengthString(16));

    const int found = indexOfText(text, list);
    FUZZ_CHECK(found >= -1 && found < list.size());
    const int exact = static_cast<int>(list.indexOf(text));
    // indexOfText ignores case, so it may stop at an earlier item than the exact match, but never
    // at a later one and never miss it.
    if (exact >= 0)
        FUZZ_CHECK(found >= 0 && found <= exact);
    if (found >= 0) {
        FUZZ_CHECK(list[found].size() == text.size());
        FUZZ_CHECK(list[found].toUpper() == text.toUpper());
    }

    const QByteArray kept = keepChars(text, set);
    FUZZ_CHECK(kept.size() <= text.size());
    for (char c : kept)
        FUZZ_CHECK(set.contains(c));
    FUZZ_CHECK(keepChars(kept, set) == kept);
    qsizetype inSet = 0;
    for (char c : text)
        inSet += set.contains(c) ? 1 : 0;
    // The count takes every byte of text that is in set, so kept keeps repeats and drops only
    // bytes outside set.
    FUZZ_CHECK(kept.size() == inSet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    // The same bytes are read first as one whole answer, then through the provider as list items
    // and texts.
    const QByteArray s(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkIdentity(s);
    checkModuleStatus(s);
    FuzzedDataProvider in(data, size);
    checkLists(in);
    return 0;
}
