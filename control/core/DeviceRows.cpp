/*
 * Maps an instrument's state byte to the list's bubble colour and status text, and decides from
 * the selected entry whether Connect is enabled. stateText follows bubbleFor, so states 2, 4, 5
 * and 6 all read as busy.
 */
#include "DeviceRows.h"

namespace DeviceRows {

Bubble bubbleFor(uint8_t state)
{
    switch (state) {
    case 1:
        return Green;
    case 2:
    case 4:
    case 5:
    case 6:
        return Yellow;
    case 3:
        return Red;
    default:
        return Grey;
    }
}

QString stateText(uint8_t state)
{
    switch (bubbleFor(state)) {
    case Green:
        return QStringLiteral("Instrument is ready to accept new connections...");
    case Yellow:
        return QStringLiteral("Instrument is busy...");
    case Red:
        return QStringLiteral("Login in progress...");
    default:
        return QStringLiteral("Instrument is unavailable. Please check configuration...");
    }
}

bool connectEnabled(const std::vector<InstrumentEntry> &table, int selected)
{
    if (table.empty())
        return false;
    if (selected < 0 || selected >= static_cast<int>(table.size()))
        return true;
    // The cut-off does not follow the colour: state 4 (yellow) enables Connect while 5 (also
    // yellow) does not, and 0 (grey) and 3 (red) enable it.
    return table[static_cast<size_t>(selected)].state <= 4;
}

QString title(const InstrumentEntry &entry)
{
    return QString::fromLatin1(entry.heading) + QStringLiteral(" - ")
        + QString::fromLatin1(entry.name);
}

} // namespace DeviceRows
