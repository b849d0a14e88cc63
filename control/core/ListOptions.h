#pragma once

// The instrument list's two options, set in the options dialog and kept in the settings file.
struct ListOptions
{
    // Rows show serial number, MAC, Telnet port and the network settings.
    bool extendedInfo = true;
    // The configuration button stays disabled.
    bool readOnly = false;
};
