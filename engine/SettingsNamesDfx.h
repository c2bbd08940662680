// Where the program keeps its user settings: one key of the current user's
// registry, its "Settings" subkey and the names of the values there. The window
// and the command-line runner read the same values.
#pragma once

// "\Software\Tarvel Quillmark 1.0\" under HKEY_CURRENT_USER.
extern const char* const DFX_PROGRAM_KEY;
// The section of the user settings under that key.
extern const char* const DFX_SETTINGS_SECTION;
// "HKEY_CURRENT_USER\Software\Tarvel Quillmark 1.0\Settings\", as messages name it.
extern const char* const DFX_SETTINGS_PLACE;

// Values of the section, all kept as text.
extern const char* const DFX_DEFAULT_ENUM_FILE; // "DefaultEnumFile"
extern const char* const DFX_DEFAULT_FOLDER;    // "DefaultFolder"
extern const char* const DFX_ABORT_ON_FAILURE;  // "AbortOnFailure"
// "CopyFavoritesFolder": the folder last chosen to copy into every user's Favorites
extern const char* const DFX_COPY_FAVORITES_FOLDER;
extern const char* const DFX_MACHINES_AT_ONCE; // "MachinesAtOnce": 1 to kMaxMachinesAtOnce
extern const char* const DFX_GIVE_UP_AFTER; // "GiveUpAfterSeconds": 0 (never) to kMaxGiveUpSeconds
// "LookupsInFlight": how many reverse look-ups an IP range scan has under way at once
extern const char* const DFX_LOOKUPS_IN_FLIGHT;

constexpr int kMaxMachinesAtOnce = 64;
constexpr int kMaxGiveUpSeconds = 3600;
