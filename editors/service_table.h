// service_table.h -- the registered services the port number helper lists.
#pragma once

// "port<tab>keyword description", one text per registered port number; the
// helpers sort the array in place (process-wide). Generated into
// service_table.cpp by tools/gen_service_table.py.
extern const char* g_ServiceTable[];
extern const int g_nServiceCount;
