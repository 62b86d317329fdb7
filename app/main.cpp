// Program entry of kwendo and kwendo_allmodes. The two programs differ only
// in their build definitions: the data folder of an installation and
// whether every display mode is listed. Without arguments the game starts;
// --timedemo plays a demo as fast as it can draw (app/timedemo.h).
#include "app/app_main.h"
#include "app/timedemo.h"

#ifndef KWENDO_INSTALLED_DATA_DIR
#define KWENDO_INSTALLED_DATA_DIR ""
#endif
#ifndef KWENDO_ALL_DISPLAY_MODES
#define KWENDO_ALL_DISPLAY_MODES 0
#endif

int main(int argc, char** argv) {
    timedemo_options timedemo{};
    const int asked = timedemo_parse(argc, argv, &timedemo);
    if (asked < 0) return 2;
    if (asked == 1) timedemo_install(timedemo);
    const int code = kwendo_main(KWENDO_INSTALLED_DATA_DIR, KWENDO_ALL_DISPLAY_MODES);
    return asked == 1 ? timedemo_exit_status(code) : code;
}
