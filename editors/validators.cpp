// validators.cpp -- address, netmask, port and field checks with their
// messages, for form fields and grid cells.
#include "editors/validators.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <string>

#include "editors/ip_address.h"
#include "shell/velkadm_doc.h"
#include "uikit/grid/grid_wnd.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Judges typed addresses, masks, ports and required texts, and turns a refusal into a message, a
// focused control and a failed data exchange. The text checks know nothing of widgets: they answer
// with a string id or a pointer to a fixed message. The form validators fetch their control
// through field_to_check, the grid validators their text through cell_text, and both hand it to a
// text check. A refusal then goes through fail_field, fail_cell or refuse_mask, or is handled in
// the validator itself where the user may accept the value or the selection must stay. Nothing is
// checked while data is being loaded into the controls.
const char* const g_szObjectRequired = "Object selection is required.";
const char* const g_szInterfaceRequired = "Interface is required";

namespace {

// CheckHostAddress and CheckNetmask hand these out by pointer, so they must stay static texts;
// callers neither copy nor free them.
const char* const MSG_HOST_INVALID = "Invalid IP Address";
const char* const MSG_HOST_NOT_ABC = "IP number is not a valid class A, B or C host address.";
const char* const MSG_HOST_CLASS_A = "IP number is not a valid class A host address.";
const char* const MSG_HOST_CLASS_B = "IP number is not a valid class B host address.";
const char* const MSG_HOST_CLASS_C = "IP number is not a valid class C host address.";
const char* const MSG_HOST_BROADCAST = "This address is the broadcast address for its network.";
const char* const MSG_MASK_BAD_ADDRESS = "Invalid IP address";
const char* const MSG_MASK_INVALID = "Invalid mask";
const char* const MSG_MASK_EMBEDDED_ZEROES = "Mask should not have embedded zeroes.";
const char* const MSG_MASK_CLASS_A = "Invalid netmask for a class A host address.";
const char* const MSG_MASK_CLASS_B = "Invalid netmask for a class B host address.";
const char* const MSG_MASK_CLASS_C = "Invalid netmask for a class C host address.";
const char* const MSG_MASK_BROADCAST = "This netmask incorrectly makes the associated host address a broadcast address.";

// The text of a choice cell or combo in which nothing has been picked. It is compared exactly,
// whereas USE_IP_ADDRESS is compared without regard to case.
const char* const NOTHING_CHOSEN = "???";
const char* const USE_IP_ADDRESS = "<USE IP ADDRESS>";

// Host order: the first part in the top byte.
uint32_t host_order(const uint8_t parts[4])
{
    return (uint32_t{parts[0]} << 24) | (uint32_t{parts[1]} << 16) | (uint32_t{parts[2]} << 8) | parts[3];
}

// Network order as records hold it: the first part in the first byte.
uint32_t network_order(uint32_t host)
{
    // Splits by shifting, so the machine's byte order plays no part: 0xFFFFFF00 gives the parts
    // 255, 255, 255, 0.
    const uint8_t parts[4] = {static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16),
                              static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host)};
    return CIPAddress(parts[0], parts[1], parts[2], parts[3]).GetValue();
}

bool is_blank(std::string_view text)
{
    // A text without characters counts as blank too.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            return false;
    return true;
}

bool equals_no_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        // Only the ASCII letters are folded; accented Latin-1 letters must match exactly.
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// The class of a host-order address by its top bits: 'A', 'B', 'C', or 0
// for 224 and above.
char address_class(uint32_t h)
{
    // The order of the tests matters. 192 to 223 start with the bits 110 and 128 to 191 with 10; a
    // top bit still set after both tests means 111, which is 224 and above. What is left has a
    // clear top bit, 0 to 127.
    if ((h >> 29) == 0x6)
        return 'C';
    if ((h >> 30) == 0x2)
        return 'B';
    if (h & 0x80000000u)
        return 0;
    return 'A';
}

// A text as the checks read it: Latin-1 bytes, the whole text.
struct latin1_text {
    explicit latin1_text(const QString& text) : bytes(text.toLatin1()) {}
    std::string_view view() const { return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())); }
    // Owns the characters that view() points into, so the object must outlive the view. A
    // temporary is enough only when the view is used within the same full expression.
    QByteArray bytes;
};

bool is_expert_mode()
{
    // Without an open document the stricter normal mode applies.
    const CVelkadmDoc* document = GetCurrentDocument();
    return document && document->m_bExpertMode;
}

// The second button, Cancel, is the default, so pressing Enter by reflex does not accept the
// questioned value.
constexpr unsigned QUESTION = MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;

// ---- form fields ----

QString control_text(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    // Other widgets, such as buttons, are read through their Qt property; one without a text
    // property gives an empty text.
    return control->property("text").toString();
}

// The control of a form validator when its check applies: saving, and the
// control there and enabled.
QWidget* field_to_check(CDataExchange* pDX, int control_id, bool edit = true)
{
    // A failure selects the text of an edit; a choice is only focused.
    QWidget* control = edit ? pDX->PrepareEditCtrl(control_id) : pDX->PrepareCtrl(control_id);
    // The control has already been prepared at this point, also when loading. Null means there is
    // nothing to check, and the callers treat that as a pass.
    if (!pDX->m_bSaveAndValidate || !control || !control->isEnabled())
        return nullptr;
    return control;
}

bool fail_field(CDataExchange* pDX, const QString& message)
{
    // The message has to come before Fail, which throws; the return after it only completes the
    // signature.
    AfxMessageBox(message, MB_OK);
    pDX->Fail();
    return false;
}

bool fail_field(CDataExchange* pDX, int string_id)
{
    return fail_field(pDX, LoadResString(string_id));
}

// A form validator whose rule answers a string id (0: the text passes).
template <typename Rule>
bool check_field(CDataExchange* pDX, int control_id, Rule rule, bool edit = true)
{
    QWidget* control = field_to_check(pDX, control_id, edit);
    if (!control)
        return true;
    // The converted text is a temporary that lasts until the end of this statement, so the rule
    // may read the view but must not keep it.
    const int id = rule(latin1_text(control_text(control)).view());
    return id ? fail_field(pDX, id) : true;
}

// ---- grid cells ----

// The grid becomes the control that the failed exchange focuses.
void prepare_grid(CDataExchange* pDX, CGridWnd* grid)
{
    // Set by hand because a grid cell has no control id to prepare; the edit flag is off since a
    // grid has no text of its own to select.
    pDX->m_pLastControl = grid;
    pDX->m_bEditLastControl = false;
}

bool grid_applies(CDataExchange* pDX, CGridWnd* grid)
{
    return pDX->m_bSaveAndValidate && grid && grid->IsInitialized();
}

// The cell's text, with the user's edit in progress stored first when it is
// the current cell.
QString cell_text(CGridWnd* grid, ROWCOL row, ROWCOL col)
{
    ROWCOL current_row = 0, current_col = 0;
    // Both row and column must match: an edit in progress in another cell is left alone. Without
    // the transfer the check would judge the value stored before the user began typing.
    if (grid->GetCurrentCell(&current_row, &current_col) && current_row == row && current_col == col)
        grid->TransferCurrentCell();
    return grid->GetValueRowCol(row, col);
}

// Points the user at the cell: focus, the row alone selected, the current
// cell on it.
void show_cell(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col)
{
    prepare_grid(pDX, grid);
    // SelectRows comes after the clearing so that rows the user had selected do not stay marked
    // beside the refused one.
    grid->ClearSelection();
    grid->SelectRows(row, row);
    grid->SetCurrentCell(row, col);
}

bool fail_cell(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, const QString& message)
{
    show_cell(pDX, grid, row, col);
    AfxMessageBox(message, MB_OK);
    pDX->Fail();
    return false;
}

// A netmask refusal: in expert mode a question whose OK lets the value through.
bool refuse_mask(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, const char* message)
{
    if (!is_expert_mode())
        return fail_cell(pDX, grid, row, col, QString::fromLatin1(message));
    // The cell is shown before the question, so that the user sees which mask is meant. It stays
    // current even when the answer is OK.
    show_cell(pDX, grid, row, col);
    if (AfxMessageBox(QString::fromLatin1(message), QUESTION) == IDOK)
        return true;
    pDX->Fail();
    return false;
}

}  // namespace

// ---- text checks ----

bool ParseIPAddress(std::string_view text, uint8_t result[4])
{
    if (text.empty())
        return false;
    unsigned parts[4] = {};
    int count = 0;              // parts started so far
    bool after_digit = false;   // the last character was a digit
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // A digit after a dot, or at the very start, opens the next part; further digits
            // extend the one already open.
            if (!after_digit) {
                if (count == 4)
                    return false;
                count++;
            }
            unsigned& part = parts[count - 1];
            part = part * 10 + static_cast<unsigned>(c - '0');
            // Tested after every digit, so a part never grows beyond 2559 and a long run of digits
            // cannot overflow.
            if (part > 255)
                return false;
            after_digit = true;
        } else if (c == '.') {
            // Only after a digit, and not once the fourth part has begun.
            if (!after_digit || count == 4)
                return false;
            after_digit = false;
        } else {
            return false;
        }
    }
    // Refuses texts that end early: "10.1.2" has three parts, and "10.1.2." ends in a dot.
    if (count < 4 || !after_digit)
        return false;
    // result is written only on success; after a refusal the caller's bytes are as they were.
    for (int i = 0; i < 4; i++)
        result[i] = static_cast<uint8_t>(parts[i]);
    return true;
}

bool CheckHostAddress(std::string_view text, uint32_t* netmask, const char** message, bool required)
{
    auto fail = [&](const char* why) {
        if (message)
            *message = why;
        return false;
    };
    if (text.empty())
        return required ? fail(MSG_HOST_NOT_ABC) : true;
    uint8_t parts[4];
    if (!ParseIPAddress(text, parts))
        return fail(MSG_HOST_INVALID);
    const uint32_t h = host_order(parts);
    if (h == 0) {
        if (required)
            return fail(MSG_HOST_NOT_ABC);
        if (netmask)
            *netmask = 0;
        return true;
    }
    uint32_t mask;
    switch (address_class(h)) {
    case 'C':
        if ((h & 0xFF) == 0)
            return fail(MSG_HOST_CLASS_C);
        mask = 0xFFFFFF00u;
        break;
    case 'B':
        if ((h & 0xFFFF) == 0)
            return fail(MSG_HOST_CLASS_B);
        mask = 0xFFFF0000u;
        break;
    case 'A':
        if ((h & 0xFFFFFF) == 0)
            return fail(MSG_HOST_CLASS_A);
        mask = 0xFF000000u;
        break;
    default:
        return fail(MSG_HOST_NOT_ABC);
    }
    if ((h & ~mask) == ~mask)
        return fail(MSG_HOST_BROADCAST);
    if (netmask)
        *netmask = network_order(mask);
    return true;
}

bool CheckNetmask(std::optional<std::string_view> address, std::string_view mask, const char** message,
                  bool broadcast_test)
{
    auto fail = [&](const char* why) {
        if (message)
            *message = why;
        return false;
    };
    uint8_t address_parts[4], mask_parts[4];
    if (address && !ParseIPAddress(*address, address_parts))
        return fail(MSG_MASK_BAD_ADDRESS);
    if (!ParseIPAddress(mask, mask_parts))
        return fail(MSG_MASK_INVALID);
    const uint32_t m = host_order(mask_parts);
    // Contiguous: the inverted mask plus one is a power of two.
    const uint32_t inverted = ~m;
    if ((inverted & (inverted + 1)) != 0)
        return fail(MSG_MASK_EMBEDDED_ZEROES);
    if (!address)
        return true;
    const uint32_t h = host_order(address_parts);
    switch (address_class(h)) {
    case 'C':
        if ((m & 0xFFFFFF00u) != 0xFFFFFF00u)
            return fail(MSG_MASK_CLASS_C);
        break;
    case 'B':
        if ((m & 0xFFFF0000u) != 0xFFFF0000u)
            return fail(MSG_MASK_CLASS_B);
        break;
    case 'A':
        if ((m & 0xFF000000u) != 0xFF000000u)
            return fail(MSG_MASK_CLASS_A);
        break;
    default:
        break;
    }
    if (broadcast_test && (h & ~m) == ~m)
        return fail(MSG_MASK_BROADCAST);
    return true;
}

bool IsAllDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int CheckIPAddressText(std::string_view text, bool required)
{
    // Zeroed because the parser leaves it untouched on failure, and an empty text still gets past
    // the first test.
    uint8_t parts[4] = {};
    const bool parsed = ParseIPAddress(text, parts);
    if (!text.empty() && !parsed)
        return IDS_INVALID_IP;
    if (required && (text.empty() || host_order(parts) == 0))
        return IDS_REQUIRED_IP;
    return 0;
}

int CheckRequiredText(std::string_view text)
{
    return is_blank(text) ? IDS_REQUIRED_FIELD : 0;
}

int CheckHexText(std::string_view text)
{
    // An empty text passes, and no prefix is allowed: "0x1F" fails at the x.
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return IDS_INVALID_HEX;
    }
    return 0;
}

int CheckSelectionText(std::string_view text)
{
    // Only the exact placeholder is refused; a blank text passes.
    return text == NOTHING_CHOSEN ? IDS_REQUIRED_FIELD : 0;
}

int CheckPortText(std::string_view text, bool required)
{
    // An empty text gets through this test and counts as 0 below, so it is refused only when a
    // port is required.
    if (!IsAllDigits(text))
        return IDS_INVALID_PORT;
    // Stop counting once past the largest port: a long digit string cannot wrap.
    unsigned long value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return IDS_INVALID_PORT;
    }
    // Port 0 is reported as a missing field, not as an invalid port.
    if (required && value == 0)
        return IDS_REQUIRED_FIELD;
    return 0;
}

// ---- form fields ----

bool DDV_IPAddress(CDataExchange* pDX, int control_id, bool required)
{
    return check_field(pDX, control_id, [required](std::string_view text) { return CheckIPAddressText(text, required); });
}

bool DDV_HostAddress(CDataExchange* pDX, int control_id, bool required)
{
    QWidget* control = field_to_check(pDX, control_id);
    if (!control)
        return true;
    const latin1_text text(control_text(control));
    const char* message = nullptr;
    if (CheckHostAddress(text.view(), nullptr, &message, required))
        return true;
    // message is set here, because CheckHostAddress stores a reason on each path that answers
    // false.
    return fail_field(pDX, QString::fromLatin1(message));
}

bool DDV_Required(CDataExchange* pDX, int control_id)
{
    return check_field(pDX, control_id, CheckRequiredText);
}

bool DDV_HexString(CDataExchange* pDX, int control_id)
{
    return check_field(pDX, control_id, CheckHexText);
}

bool DDV_Selection(CDataExchange* pDX, int control_id)
{
    // The last argument is false because a choice has no typed text to select after a failure.
    return check_field(pDX, control_id, CheckSelectionText, false);
}

// ---- grid cells ----

bool DDV_GridIPAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required)
{
    if (!grid_applies(pDX, grid))
        return true;
    const int id = CheckIPAddressText(latin1_text(cell_text(grid, row, col)).view(), required);
    return id ? fail_cell(pDX, grid, row, col, LoadResString(id)) : true;
}

bool DDV_GridNetmask(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col)
{
    if (!grid_applies(pDX, grid))
        return true;
    const char* message = nullptr;
    // No address is given, so only the form of the mask is judged: four parts and contiguous bits,
    // whatever the class.
    if (CheckNetmask(std::nullopt, latin1_text(cell_text(grid, row, col)).view(), &message, false))
        return true;
    return refuse_mask(pDX, grid, row, col, message);
}

bool DDV_GridNetmaskForAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL address_col,
                               ROWCOL mask_col)
{
    if (!grid_applies(pDX, grid))
        return true;
    // Named objects, not temporaries, because both views are still needed in the check further
    // down.
    const latin1_text address(cell_text(grid, row, address_col));
    const latin1_text mask(cell_text(grid, row, mask_col));
    const char* message = nullptr;
    if (CheckNetmask(address.view(), mask.view(), &message, false))
        return true;
    return refuse_mask(pDX, grid, row, mask_col, message);
}

bool DDV_GridHostAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required)
{
    if (!grid_applies(pDX, grid))
        return true;
    const char* message = nullptr;
    if (CheckHostAddress(latin1_text(cell_text(grid, row, col)).view(), nullptr, &message, required))
        return true;
    return fail_cell(pDX, grid, row, col, QString::fromLatin1(message));
}

bool DDV_GridObject(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required)
{
    if (!grid_applies(pDX, grid))
        return true;
    const latin1_text choice(cell_text(grid, row, col));
    // The choice itself is needed even when required is false; that flag concerns only the address
    // cell.
    if (is_blank(choice.view()) || choice.view() == NOTHING_CHOSEN) {
        prepare_grid(pDX, grid);
        AfxMessageBox(QString::fromLatin1(g_szObjectRequired), MB_OK);
        pDX->Fail();
        return false;
    }
    // Any other choice names an object, so the address and mask cells beside it are not looked at.
    if (!equals_no_case(choice.view(), USE_IP_ADDRESS))
        return true;
    if (!DDV_GridIPAddress(pDX, grid, row, col + 1, required))
        return false;
    // Without an address the mask is not judged as a netmask, but it is
    // still stored: it must read as one or be empty.
    if (!required && is_blank(latin1_text(cell_text(grid, row, col + 1)).view()))
        return DDV_GridStoredAddress(pDX, grid, row, col + 2, true);
    return DDV_GridNetmask(pDX, grid, row, col + 2);
}

bool DDV_GridInterface(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col)
{
    if (!grid_applies(pDX, grid))
        return true;
    const latin1_text text(cell_text(grid, row, col));
    if (!is_blank(text.view()) && text.view() != NOTHING_CHOSEN)
        return true;
    // The grid is prepared only after a refusal, so accepting the blank leaves the exchange's last
    // control unchanged.
    if (AfxMessageBox(QString::fromLatin1(g_szInterfaceRequired), QUESTION) == IDOK)
        return true;
    prepare_grid(pDX, grid);
    pDX->Fail();
    return false;
}

bool DDV_GridRequired(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col)
{
    if (!grid_applies(pDX, grid))
        return true;
    const int id = CheckRequiredText(latin1_text(cell_text(grid, row, col)).view());
    return id ? fail_cell(pDX, grid, row, col, LoadResString(id)) : true;
}

bool DDV_GridPort(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool required)
{
    if (!grid_applies(pDX, grid))
        return true;
    const int id = CheckPortText(latin1_text(cell_text(grid, row, col)).view(), required);
    return id ? fail_cell(pDX, grid, row, col, LoadResString(id)) : true;
}

bool DDV_GridStoredAddress(CDataExchange* pDX, CGridWnd* grid, ROWCOL row, ROWCOL col, bool mask)
{
    if (!grid_applies(pDX, grid))
        return true;
    uint8_t parts[4];
    // Only whether the text can be stored matters; the parsed parts are dropped.
    if (ParseStoredAddress(latin1_text(cell_text(grid, row, col)).view(), parts))
        return true;
    return fail_cell(pDX, grid, row, col, mask ? QString::fromLatin1(MSG_MASK_INVALID) : LoadResString(IDS_INVALID_IP));
}

// ---- helpers of the panels ----

CProductVersion& GetProductType(const CVelkadmDoc* document, CProductVersion& result)
{
    // Without a document the version is built from 0. The returned reference is the caller's own
    // result, so it lives as long as that object.
    result = CProductVersion(document ? document->m_Config.version : 0);
    return result;
}
