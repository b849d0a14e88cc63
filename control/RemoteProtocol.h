#pragma once
// RemoteProtocol: being written.
