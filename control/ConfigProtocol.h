#pragma once
// ConfigProtocol: being written.
