// Toolkit start-up for the tools and benchmarks that run in a data folder.
// Owns the file layer's configuration record for them (the file layer keeps a
// pointer to it).
#include "toolkit/wt_start.h"

#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <filesystem>

namespace {

const int g_alerts_off = 0;
WT_IO_CONFIG g_io{0, nullptr, nullptr};

} // namespace

int wt_toolkit_start_quiet() {
    wt_error_init(&g_alerts_off);
    wt_list_init(&g_alerts_off);
    wt_mem_init(&g_alerts_off);
    wt_string_init(&g_alerts_off);
    if (std::filesystem::exists("RESOURCE.DAT")) g_io.archive = "RESOURCE.DAT";
    return wt_io_file_init(&g_io);
}
