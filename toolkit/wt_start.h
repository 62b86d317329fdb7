// Toolkit start-up for the tools and benchmarks that run in a data folder.
//
// The game starts the toolkit's modules one by one with its own settings
// (app/app_main.cpp); the tools (the viewer, the previewer, the editor) and
// the render benchmark all want the same thing: every module with alerts off,
// and the file layer reading RESOURCE.DAT when the current folder holds it.
#pragma once

// Starts the error registry, lists, tracked memory and strings with alerts
// off, then the file layer (with the current folder's RESOURCE.DAT as its
// archive when there is one). Returns 1, or 0 when the file layer fails.
int wt_toolkit_start_quiet();
