/*
 * Holds the commands' enable and check rules, the layouts of the main menu, the toolbar and the
 * tree's context menu, and each command's menu text, status prompt, tooltip and toolbar picture.
 * The frame fills a CommandContext and asks EvaluateCommand for each command. The layout lists
 * give command numbers in order, with kSeparator marking group breaks, and the text functions
 * supply what each entry shows. Every table is a function-local static built on its first call.
 * Prompts come from the string table by command number, with built-in prompts for the framework's
 * own commands.
 */
#include "CommandTable.h"

#include "app/StringTable.h"
#include "tree/TreeControl.h"

#include <map>

namespace shell {

CommandState EvaluateCommand(int id, const CommandContext& c) {
    // A partly ticked root counts as ticked, so Remove and Start Repairing are enabled when only
    // some of the root's items are ticked.
    const bool rootTicked = c.rootTick == TICK_TICKED || c.rootTick == TICK_PARTIAL;
    switch (id) {
    case ID_ADD_FILE:
    case ID_ADD_FOLDER:
    case ID_SELECT_DRIVE:
    case ID_HELP: return {!c.processing, false};
    case ID_REMOVE:
    case ID_START_REPAIRING: return {!c.processing && c.rootHasChildren && rootTicked, false};
    // Stop is enabled only while processing and before a stop has already been asked for.
    case ID_STOP_REPAIRING: return {c.processing && !c.stop, false};
    // The two views are enabled only in preview mode when nothing is running, and each is checked
    // while that view is shown.
    case ID_WORD_VIEW: return {!c.running && c.previewMode, c.wordViewShown};
    case ID_TEXT_VIEW: return {!c.running && c.previewMode, c.textViewShown};
    case ID_VIEW_TOOLBAR: return {true, c.toolbarVisible};
    case ID_VIEW_STATUS_BAR: return {true, c.statusBarVisible};
    // Any other command, such as ID_ADVANCED_OPTIONS or ID_APP_EXIT, is enabled and unchecked.
    default: return {true, false};
    }
}

bool IsCheckable(int id) {
    return id == ID_WORD_VIEW || id == ID_TEXT_VIEW || id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR;
}

const std::vector<MenuPopup>& MainMenu() {
    static const std::vector<MenuPopup> menu = {
        {"&File",
         {ID_ADD_FILE, ID_ADD_FOLDER, ID_SELECT_DRIVE, kSeparator, ID_REMOVE, kSeparator, ID_START_REPAIRING,
          ID_STOP_REPAIRING, kSeparator, ID_ADVANCED_OPTIONS, kSeparator, ID_APP_EXIT}},
        {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, kSeparator, ID_WORD_VIEW, ID_TEXT_VIEW}},
        {"&Help", {ID_HELP, kSeparator, ID_APP_ABOUT}},
    };
    return menu;
}

const std::vector<int>& ToolbarButtons() {
    static const std::vector<int> buttons = {ID_ADD_FILE,  ID_ADD_FOLDER,      kSeparator,        ID_SELECT_DRIVE,
                                             kSeparator,   ID_REMOVE,          kSeparator,        ID_START_REPAIRING,
                                             ID_STOP_REPAIRING, kSeparator,    ID_HELP};
    return buttons;
}

const std::vector<int>& ContextMenu() {
    static const std::vector<int> items = {ID_SAVE_AS_WORD, ID_SAVE_AS_TEXT};
    return items;
}

QString MenuText(int id) {
    static const std::map<int, const char*> texts = {
        {ID_ADD_FILE, "&Add File To TreeView\tCtrl+F"},
        {ID_ADD_FOLDER, "Add &Folder To TreeView\tCtrl+D"},
        {ID_SELECT_DRIVE, "Select &Drive\tCtrl+L"},
        {ID_REMOVE, "&Remove From Tree\tCtrl+R"},
        {ID_START_REPAIRING, "&Start Repairing"},
        {ID_STOP_REPAIRING, "Sto&p Repairing"},
        {ID_ADVANCED_OPTIONS, "Advanced &Options"},
        {ID_APP_EXIT, "E&xit\tAlt+F4"},
        {ID_VIEW_TOOLBAR, "&Toolbar"},
        {ID_VIEW_STATUS_BAR, "&Status Bar"},
        {ID_WORD_VIEW, "&Word View"},
        {ID_TEXT_VIEW, "&Text View"},
        {ID_HELP, "&Help\tF1"},
        {ID_APP_ABOUT, "&About Tessaly "},
        {ID_SAVE_AS_WORD, "Save As Word Document"},
        {ID_SAVE_AS_TEXT, "Save As Text Document"},
    };
    const auto it = texts.find(id);
    // A command with no menu text gives an empty string.
    return it == texts.end() ? QString() : QString::fromUtf8(it->second);
}

namespace {
// The prompts of the framework's own commands.
QString FrameworkPrompt(int id) {
    switch (id) {
    case ID_APP_ABOUT: return QStringLiteral("Show the program's name and picture\nAbout");
    case ID_APP_EXIT: return QStringLiteral("Quit Tessaly\nExit");
    case ID_VIEW_TOOLBAR: return QStringLiteral("Show or hide the toolbar\nToolbar");
    case ID_VIEW_STATUS_BAR: return QStringLiteral("Show or hide the status bar\nStatus Bar");
    default: return {};
    }
}

QString PromptString(int id) {
    const QString text = app::LoadString(static_cast<unsigned>(id));
    // A string-table entry for the command wins; when it is empty the built-in prompt is used, and
    // an unknown command gives an empty string.
    return text.isEmpty() ? FrameworkPrompt(id) : text;
}
}  // namespace

// The text before the first newline, or the whole string when there is none: "Quit Tessaly\nExit"
// gives "Quit Tessaly".
QString StatusPrompt(int id) { return PromptString(id).section(QLatin1Char('\n'), 0, 0); }

QString ToolTip(int id) {
    const QString text = PromptString(id);
    const int cut = text.indexOf(QLatin1Char('\n'));
    // The text after the first newline: "Quit Tessaly\nExit" gives "Exit"; a string without a
    // newline gives no tooltip.
    return cut < 0 ? QString() : text.mid(cut + 1);
}

QString ToolbarPicture(int id) {
    static const std::map<int, const char*> pictures = {
        {ID_ADD_FILE, "add-file"},         {ID_ADD_FOLDER, "add-folder"},         {ID_SELECT_DRIVE, "select-drive"},
        {ID_REMOVE, "remove"},             {ID_START_REPAIRING, "start-repairing"}, {ID_STOP_REPAIRING, "stop-repairing"},
        {ID_HELP, "help"},
    };
    const auto it = pictures.find(id);
    // ID_REMOVE gives ":/res/toolbar/remove.svg"; a command without a button picture gives an
    // empty string.
    return it == pictures.end() ? QString() : QStringLiteral(":/res/toolbar/%1.svg").arg(QLatin1String(it->second));
}

}  // namespace shell
