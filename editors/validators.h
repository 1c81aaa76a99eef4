// validators.h -- the shared checks of typed addresses, netmasks, ports and
// required fields, the validators of form fields and grid cells built on
// them, and two small helpers of the panels.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/product_version.h"
#include "uikit/cmd_target.h"
#include "uikit/grid/grid_style.h"

class CDataExchange;
class CGridWnd;
class CVelkadmDoc;
class QString;
class QWidget;

// ---- text checks (no user interface) ----

// Four decimal parts of 0 to 255 joined by dots, nothing else: no blanks,
// no empty part, no fifth part. Leading zeros are decimal ("010" is 10).
bool ParseIPAddress(std::string_view text, uint8_t result[4]);
// A class A, B or C host address. On success netmask (if given) receives the
// class netmask in network order, 0 for a 0.0.0.0 that was not required, and
// is untouched for an empty text that was not required. On failure message
// receives the reason.
bool CheckHostAddress(std::string_view text, uint32_t* netmask, const char** message, bool required);
// A contiguous netmask; with an address, one long enough for its class,
// and with broadcast_test one that does not make it a broadcast address.
bool CheckNetmask(std::optional<std::string_view> address, std::string_view mask, const char** message,
                  bool broadcast_test);
// Every character a decimal digit (true for the empty text).
bool IsAllDigits(std::string_view text);

// The rules of the single-text validators: 0 when the text passes, else the
// string id of the message.
int CheckIPAddressText(std::string_view text, bool required);   // IDS_INVALID_IP, IDS_REQUIRED_IP
int CheckRequiredText(std::string_view text);                    // IDS_REQUIRED_FIELD
int CheckHexText(std::string_view text);                         // IDS_INVALID_HEX
int CheckSelectionText(std::string_view text);                   // IDS_REQUIRED_FIELD
int CheckPortText(std::string_view text, bool required);         // IDS_INVALID_PORT, IDS_REQUIRED_FIELD

// The fixed messages of the object and interface cells.
extern const char* const g_szObjectRequired;
extern const char* const g_szInterfaceRequired;

// ---- form-field validators ----
// Each prepares its control first, then checks only when saving and only an
// enabled control. A failed check shows its message and fails the exchange
// (CDataExchange::Fail throws); otherwise they answer true.

bool DDV_IPAddress(CDataExchange* pDX, int control_id, bool required);
bool DDV_HostAddress(CDataExchange* pDX, int control_id, bool required);
bool DDV_Required(CDataExchange* pDX, int control_id);
bool DDV_HexString(CDataExchange* pDX, int control_id);
bool DDV_Selection(CDataExchange* pDX, int control_id);

// ---- grid-cell validators ----
// Only when saving and only on an initialised grid. A pending edit of the
// checked cell is stored first. Unless said otherwise, a failure focuses the
// grid, selects the row alone, moves the current cell to the checked cell,
// shows the message and fails the exchange.

bool DDV_GridIPAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required);
// In expert mode the message is an OK/Cancel question whose OK accepts.
bool DDV_GridNetmask(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col);
bool DDV_GridNetmaskForAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL address_col,
                               ROWCOL mask_col);
bool DDV_GridHostAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required);
// The choice cell of an address (choice, address, mask).
bool DDV_GridObject(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required);
// A missing interface is a question whose OK accepts; the selection stays.
bool DDV_GridInterface(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col);
bool DDV_GridRequired(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col);
bool DDV_GridPort(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required);
// A cell that no other check reads but that is stored as an address: it must
// be empty or a storable address (mask: "Invalid mask", else 1495).
bool DDV_GridStoredAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool mask);

// ---- helpers of the panels ----

// The product and version of the document's configuration, into result.
CProductVersion& GetProductType(const CVelkadmDoc* document, CProductVersion& result);
