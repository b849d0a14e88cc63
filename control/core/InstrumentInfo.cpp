#include "InstrumentInfo.h"

#include <limits>

namespace {

// Position (from 1) of the first comma at or after position from; 0 when there is none.
int commaFrom(const QByteArray &s, int from)
{
    if (from < 1)
        from = 1;
    const qsizetype i = s.indexOf(',', from - 1);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

// count characters from position start (from 1); empty for a count of zero or less, and a
// start before position 1 starts at 1.
QByteArray copyFrom(const QByteArray &s, int start, int count)
{
    if (count <= 0)
        return {};
    if (start < 1)
        start = 1;
    return s.mid(start - 1, count);
}

struct Commas
{
    int a, b, c;
};

Commas findCommas(const QByteArray &s)
{
    Commas k;
    k.a = commaFrom(s, 1);
    k.b = commaFrom(s, k.a + 1);
    k.c = commaFrom(s, k.b + 1);
    return k;
}

} // namespace

bool parseIdentity(const QByteArray &s, InstrumentInfo &r)
{
    const Commas k = findCommas(s);
    r.manufacturer = k.a > 1 ? copyFrom(s, 1, k.a - 1) : QByteArray("Orvenne");
    r.instrumentType = copyFrom(s, k.a + 1, k.b - k.a - 1);
    r.serialNumber = copyFrom(s, k.b + 1, k.c - k.b - 1);
    const int tail = static_cast<int>(s.size()) - k.c;
    r.softwareVersion = tail > 0 ? s.right(tail) : QByteArray();
    return true;
}

bool parseModuleStatus(const QByteArray &input, InstrumentInfo &r)
{
    QByteArray s = input;
    if (s.startsWith("RX: "))
        s.remove(0, 4);
    const Commas k = findCommas(s);
    r.moduleBootloaderVersion = copyFrom(s, 1, k.a - 1);
    r.moduleSoftwareVersion = copyFrom(s, k.a + 1, k.b - k.a - 1);
    r.moduleStatusExtra = copyFrom(s, k.b + 1, k.c - k.b - 1);
    QByteArray digits = keepChars(s.mid(k.c > 0 ? k.c - 1 : 0), "0123456789");
    // Leading zeros add nothing to the value, so only the significant digits count against the
    // width that fits a 64-bit conversion.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove(0, 1);
    bool ok = false;
    const qlonglong v = digits.size() <= 10 ? digits.toLongLong(&ok) : 0;
    r.sntpEnabled = ok && !digits.isEmpty() && v <= std::numeric_limits<int32_t>::max()
        ? static_cast<int32_t>(v)
        : -1;
    return true;
}

int indexOfText(const QByteArray &text, const QList<QByteArray> &list)
{
    // Only A to Z fold; other bytes must match exactly.
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (int i = 0; i < list.size(); ++i) {
        const QByteArray &item = list[i];
        if (item.size() != text.size())
            continue;
        bool same = true;
        for (qsizetype j = 0; j < item.size() && same; ++j)
            same = fold(item[j]) == fold(text[j]);
        if (same)
            return i;
    }
    return -1;
}

QByteArray keepChars(const QByteArray &text, const QByteArray &set)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text)
        if (set.contains(c))
            out += c;
    return out;
}
