#include "RemoteProtocol.h"
