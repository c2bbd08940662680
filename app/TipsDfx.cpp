/*
 * Holds the fixed list of tip texts, whose only markup is <b> and </b>, and turns one tip into
 * rich text for the dialog's label. The list is built once and then only read. The dialog's
 * history stores positions in this list, so its order is what those indices mean. The HTML
 * conversion escapes everything and then restores only the bold tags.
 */
#include "TipsDfx.h"

#include "ContactDfx.h"

#include "controls/QtTextDfx.h"

const std::vector<std::string>& DfxTips() {
    // Entries that include contact constants are joined when the list is first built. Those
    // constants go through the same escaping as the rest of the tip.
    static const std::vector<std::string> tips = {
        "You can scan you LAN for all available domains/workgroups and machines with the "
        "<b>Enumerate LAN</b> method.",
        "You can copy <b>Favorites</b> files to remote machines from a location you specify via "
        "the <b>Copy Favorites To Remote Machine(s)</b> method.",
        "You can delete all <b>Favorites</b> files/folders from a remote machines via the "
        "<b>Delete All Files In Favorite Folder On Remote Machine(s)</b> method.",
        "You can fetch all machines that belongs to a specific domain name with the "
        "<b>Enumerate LAN via Domain Name</b> method.",
        "You can restore backed up <b>Favorites</b> to all selected machines in the <b>Machines "
        "Queue</b> via the <b>Restore Favorites To Remote Machine(s)</b> method",
        std::string("You can call us on <b>") + kDfxQuestionsPhone +
            "</b> with any question about <b>Quillmark</b>.",
        "You can add non browsable machines to machine tree with the <b>Add Machine(s)</b> "
        "method.",
        "You can add machines to machine tree from a range of IP addresses with the <b>Add "
        "Machine(s) via IP-Range</b> method.",
        std::string("You can write to us at <b>") + kDfxGeneralEmail +
            "</b> with your ideas and comments.",
        "You can save your machine tree to a file?. Press <b>Save Enum As</b> button or menu "
        "item to save machine tree to a file.",
        std::string("You can reach our support team at <b>") + kDfxSupportEmail +
            "</b> when something does not work as it should.",
        "You can let <b>Quillmark</b> open a default enum file on program startup?. Please open "
        "up the <b>Settings</b> form and assign default enum file on startup.",
        "You can easy drag/drop selected machines from <b>Available Machines</b> queue to the "
        "<b>Machines Queue</b>.",
        "You can add manually machine name into <b>Machines Queue</b> by right click via popup "
        "menu and choose <b>Add Manual</b>.",
        "You can open a connection to selected machine with <b>Username</b> and "
        "<b>Password</b>, to get enough privileges to execute the changing process, <b>Open "
        "Connection</b> is available under <b>Machines Queue</b> popup menu.",
        "You can find our other tools for administrators on our web site "
        "<b>www.tarvel.example</b>.",
        std::string("You can send us a fax on <b>") + kDfxFaxNumber + "</b>.",
        "You can choose which action you want to perform from the <b>Available Actions</b> "
        "panel",
        "You can execute the process by clicking the <b>Start Process</b> button located on the "
        "toolbar.",
        "You can let <b>Quillmark</b> always stop the process on currently selected machine via "
        "the <b>Abort on Failure</b> checkbox under the <b>Settings</b> form",
        "You can backed up all remote machines <b>Favorites</b> on your network with the "
        "<b>Backup Favorites From Remote Machine(s)</b> method",
        "If you got an error when processing a action, you may need more privileges on the "
        "remote machine to execute it",
    };
    // A function-local static is built on the first call, with initialization that C++ makes
    // thread-safe. The same vector is returned on every later call, so indices stay stable.
    return tips;
}

QString DfxTipHtml(const std::string& tip) {
    // Escapes <, >, & and " in the whole tip, so any other markup or ampersand shows as plain
    // text; for example, "a & b" becomes "a &amp; b".
    QString html = ToQt(tip).toHtmlEscaped();
    // Turns the escaped bold tags back into markup. For example, "<b>Enumerate LAN</b>" becomes
    // "&lt;b&gt;Enumerate LAN&lt;/b&gt;" and then returns to its original form. Only the exact
    // lowercase pair is restored, so a tag such as "<i>" would stay visible as text.
    html.replace("&lt;b&gt;", "<b>");
    html.replace("&lt;/b&gt;", "</b>");
    return html;
}
