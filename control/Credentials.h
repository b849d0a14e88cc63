#pragma once
// Credentials: being written.
