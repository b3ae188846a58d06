#pragma once
// The commands of the main menu, the toolbar and the tree's context menu:
// their numbers, texts, prompts and the rules that enable and check them.
#include <QString>
#include <vector>

namespace shell {

enum CommandId : int {
    ID_ADD_FILE = 32771,
    ID_ADD_FOLDER = 32772,
    ID_HELP = 32778,
    ID_SELECT_DRIVE = 32786,
    ID_START_REPAIRING = 32787,
    ID_STOP_REPAIRING = 32788,
    ID_WORD_VIEW = 32789,
    ID_TEXT_VIEW = 32790,
    ID_REMOVE = 32792,
    ID_ADVANCED_OPTIONS = 32794,
    ID_SAVE_AS_TEXT = 32795,
    ID_SAVE_AS_WORD = 32796,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};
inline constexpr int kSeparator = 0;

// What the rules read: the application object's flags, the tree's root and
// the frame's own state.
struct CommandContext {
    bool processing = false;
    bool running = false;
    bool stop = true;
    bool previewMode = false;
    bool rootHasChildren = false;
    int rootTick = 1;
    bool wordViewShown = false;
    bool textViewShown = false;
    bool toolbarVisible = true;
    bool statusBarVisible = true;
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

// The enable and check rule of one command.
CommandState EvaluateCommand(int id, const CommandContext& context);
// Commands that have a check mark.
bool IsCheckable(int id);

struct MenuPopup {
    const char* title;
    std::vector<int> items;  // kSeparator between groups
};
// Menu 128, popup by popup.
const std::vector<MenuPopup>& MainMenu();
// Toolbar 128: the buttons in order, kSeparator between groups.
const std::vector<int>& ToolbarButtons();
// The menu text of a command ("&Add File To TreeView\tCtrl+F").
QString MenuText(int id);
// The status-bar prompt and the tooltip of a command (the two halves of its
// string around "\n"; a string without one has no tooltip).
QString StatusPrompt(int id);
QString ToolTip(int id);
// The picture of a toolbar button under res/toolbar/.
QString ToolbarPicture(int id);

// Menu 184 "RButtonOption", the tree's context menu on a file item.
const std::vector<int>& ContextMenu();

}  // namespace shell
