#include "SettingsNamesDfx.h"

const char* const DFX_PROGRAM_KEY = "\\Software\\Tarvel Quillmark 1.0\\";
const char* const DFX_SETTINGS_SECTION = "Settings";
const char* const DFX_SETTINGS_PLACE =
    "HKEY_CURRENT_USER\\Software\\Tarvel Quillmark 1.0\\Settings\\";

const char* const DFX_DEFAULT_ENUM_FILE = "DefaultEnumFile";
const char* const DFX_DEFAULT_FOLDER = "DefaultFolder";
const char* const DFX_ABORT_ON_FAILURE = "AbortOnFailure";
const char* const DFX_COPY_FAVORITES_FOLDER = "CopyFavoritesFolder";
const char* const DFX_MACHINES_AT_ONCE = "MachinesAtOnce";
const char* const DFX_GIVE_UP_AFTER = "GiveUpAfterSeconds";
const char* const DFX_LOOKUPS_IN_FLIGHT = "LookupsInFlight";
