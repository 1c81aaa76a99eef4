// library_settings.h -- the settings that the library takes from the console at start-up.
#pragma once

class CWinApp;

// Hands the library the values kept in the profile's "Settings" section: the
// link's initialisation vector ("Initialisation Vector", 16 hexadecimal
// digits), the default network key ("Default Network Key", 14 hexadecimal
// digits), the wait for each piece of a reply ("Reply Wait", milliseconds)
// and the devices behind drives A: and B: ("Drive A", "Drive B"). An absent
// entry leaves the library's built-in value; one that cannot be used is
// named in a message and left out.
void ApplyLibrarySettings(const CWinApp& app);
