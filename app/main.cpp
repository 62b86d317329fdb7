// Program entry of kwendo and kwendo_allmodes. The two programs differ only
// in their build definitions: the data folder of an installation and
// whether every display mode is listed.
#include "app/app_main.h"

#ifndef KWENDO_INSTALLED_DATA_DIR
#define KWENDO_INSTALLED_DATA_DIR ""
#endif
#ifndef KWENDO_ALL_DISPLAY_MODES
#define KWENDO_ALL_DISPLAY_MODES 0
#endif

int main() {
    return kwendo_main(KWENDO_INSTALLED_DATA_DIR, KWENDO_ALL_DISPLAY_MODES);
}
