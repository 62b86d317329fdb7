// The player's preferences: read from and written to the user settings file.
#include "app/prefs.h"

#include "toolkit/wt_io.h"

#include <algorithm>

namespace {

// The single preferences object the game uses; prefs() hands out a reference to it, and the read
// and write functions work on it directly.
preferences g_prefs{};

const char* const kSection = "Preferences";

// Takes the stored value only when wt_io_get_int reports above 0; a missing key or any failed read
// gives `fallback`.
int read_or(const char* key, int fallback, const char* file) {
    int v = 0;
    return wt_io_get_int(kSection, key, &v, file) > 0 ? v : fallback;
}

} // namespace

preferences& prefs() {
    return g_prefs;
}

void preferences_read(const char* file, int display_flags) {
    // Flag value 8 sets the sky and fog defaults: flags 12 give 1, flags 4 give 0.
    const int fancy = (display_flags & 8) ? 1 : 0;
    preferences& p = g_prefs;
    p.sky = read_or("Sky", fancy, file);
    p.fog = read_or("Fog", fancy, file);
    // A stored 40 becomes 29 and a stored 0 becomes 1.
    p.mission_level = std::clamp(read_or("Mission Level", 1, file), 1, 29);
    p.last_available = read_or("Last_Avaliable_Mission", 3, file);
    p.gender = std::clamp(read_or("Gender", 0, file), 0, 1);
    p.demo_save = read_or("Demo_Save_Activated", 0, file);
    // Whatever the file holds, demo_save is 0 once reading ends.
    p.demo_save = 0;
}

int preferences_write(const char* file) {
    const preferences& p = g_prefs;
    // Every key is still tried after a failed one; the `&=` keeps ok at 1 only when all six puts
    // succeed.
    int ok = 1;
    ok &= wt_io_put_int(kSection, "Sky", p.sky, file) ? 1 : 0;
    ok &= wt_io_put_int(kSection, "Fog", p.fog, file) ? 1 : 0;
    ok &= wt_io_put_int(kSection, "Mission Level", p.mission_level, file) ? 1 : 0;
    ok &= wt_io_put_int(kSection, "Last_Avaliable_Mission", p.last_available, file) ? 1 : 0;
    ok &= wt_io_put_int(kSection, "Gender", p.gender, file) ? 1 : 0;
    ok &= wt_io_put_int(kSection, "Demo_Save_Activated", p.demo_save, file) ? 1 : 0;
    return ok;
}
