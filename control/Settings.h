#pragma once
// Settings: being written.
