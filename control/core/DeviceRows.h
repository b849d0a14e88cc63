#pragma once

#include "DiscoveryProtocol.h"

#include <QString>
#include <vector>

// How the instrument list shows an entry, decided without any drawing.
namespace DeviceRows {

enum Bubble { Red = 0, Yellow = 1, Green = 2, Blue = 3, Grey = 4 };

Bubble bubbleFor(uint8_t state);
QString stateText(uint8_t state);

// The Connect button looks at the entry at selected only: codes above 4 disable it. An empty
// table disables it too; an index past the end is never read and leaves it enabled.
bool connectEnabled(const std::vector<InstrumentEntry> &table, int selected);

// The title line of a row: heading, " - ", name.
QString title(const InstrumentEntry &entry);

} // namespace DeviceRows
