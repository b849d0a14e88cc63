#pragma once
// HostInfo: being written.
