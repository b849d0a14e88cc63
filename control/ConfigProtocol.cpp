#include "ConfigProtocol.h"
