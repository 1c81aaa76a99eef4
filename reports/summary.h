// summary.h -- the configuration summary: every section of an image under its heading, in a fixed order.
#pragma once

#include <cstddef>
#include <cstdio>

#include "config/config_image.h"
#include "reports/html_out.h"

// Writes the summary's body (no page head or foot) to a stream opened by the
// caller: summary_print as the HTML of the report page and the printed
// summary, summary_print_text as plain text. The image is only read. Answer
// 1 when the stream, flushed, holds no error; 0 after writing all it could.
int summary_print(FILE* stream, const config_image* image);
int summary_print_text(FILE* stream, const config_image* image);

// The whole body into an output of either form (the answer as above).
int summary_write(html_out* out, const config_image* image);

// Prints a text word-wrapped (words split at spaces and tabs) in lines of
// width characters after a label of indent - 1 characters and a space that
// the caller has written; continuation lines are indented to match. The
// text is read within field_size bytes.
void summary_print_wrapped(html_out* out, int indent, int width, const char* text, size_t field_size);

// The section printers, in the order the summary calls them. Each writes
// its section's lines under the heading the summary has written.

// Basic configuration and services.
void summary_print_dns(html_out* out, const dns_rec* dns);
void summary_print_netinfo(html_out* out, const netinfo_rec* netinfo);
void summary_print_nics(html_out* out, const netinfo_rec* netinfo);
void summary_print_ppp(html_out* out, const ppp_rec* ppp);
void summary_print_prefs(html_out* out, const prefs_rec* prefs, const keyboard_rec* keyboard,
                         const apps_rec* apps);
void summary_print_dhcps(html_out* out, const dhcps_rec* dhcps);
void summary_print_dnss(html_out* out, const dnss_rec* dnss);
void summary_print_eproxy(html_out* out, const eproxy_rec* eproxy);
void summary_print_log(html_out* out, const log_rec* log);

// Authorization, routing, objects, filters, IP pass-through and NAT.
void summary_print_accounts(html_out* out, const password_rec* password);
void summary_print_blocking(html_out* out, const blocking_rec* blocking);
void summary_print_urlaccess(html_out* out, const section_list<urlaccess_rec>* list);
void summary_print_apps(html_out* out, const apps_rec* apps);
void summary_print_vpns(html_out* out, const vpns_rec* vpns);
void summary_print_vpn(html_out* out, int number, const vpn_rec* vpn);
void summary_print_rip(html_out* out, const rip_rec* rip);
void summary_print_routes(html_out* out, const section_list<route_rec>* routes);
void summary_print_objaddr(html_out* out, const section_list<objaddr_rec>* objects);
void summary_print_filters(html_out* out, const section_list<filter_rec>* filters);
void summary_print_timegroups(html_out* out, const section_list<timegroup_rec>* groups);
void summary_print_protocols(html_out* out, const section_list<proto_rec>* protocols);
void summary_print_filtparms(html_out* out, const filtparms_rec* parms);
void summary_print_passhosts(html_out* out, const section_list<passhost_rec>* hosts);
void summary_print_aliases(html_out* out, const section_list<alias_rec>* aliases);
void summary_print_tunnels(html_out* out, const section_list<tunnel_rec>* tunnels);
void summary_print_maps(html_out* out, const section_list<map_rec>* maps);
void summary_print_timeouts(html_out* out, const timeouts_rec* timeouts);
