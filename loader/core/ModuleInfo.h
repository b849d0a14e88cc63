#pragma once

#include "ModuleStatus.h"

class SerialLink;

// Asks the module for its status record and its identification text. True when the record
// went through, which is when the information button is shown. A query that stops early
// leaves the earlier values in info.
bool readModuleStatus(SerialLink &link, ModuleInfo &info);
