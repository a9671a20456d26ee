#pragma once
/**
 * What shows a popup menu and answers the choice. The editor window's X11 popup is one; a
 * scripted choice is the other, so that every menu runs without a display in tests and tools.
 * The clipboard's platform side sits beside it.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>
#include <string>
#include <vector>

class KT_MenuTable;
struct KT_MenuItem;
class KT_ViewMan;

class KT_MenuPresenter {
public:
    /** `presentMenu`'s answer when the choice comes later, through `KT_ViewMenus::answer`. */
    static constexpr int32_t kMenuPending = -1;
    virtual ~KT_MenuPresenter() = default;
    /** Shows the view manager's menu table and answers the chosen item number (0: none), or
     *  `kMenuPending` when the menu stays open and answers later. `preselect` names an item to
     *  start on (0: none). */
    virtual int32_t presentMenu(KT_ViewMan& viewMan, int32_t preselect) = 0;
    /** Closes a pending menu without answering it (the view manager tells its owner). */
    virtual void cancelMenu() { }
};

/**
 * Answers each menu with the next scripted choice: the first item of a command, or of a text,
 * or nothing. A menu shown after the script ran out is answered with nothing. Every menu shown
 * is kept as lines "<depth-indent><text>[ (command)][ flags]" for the tests to read.
 */
class KT_ScriptedMenuChoice : public KT_MenuPresenter {
public:
    /** Chooses the first item with this command. */
    void chooseCommand(int32_t command);
    /** Chooses the first item with exactly this text. */
    void chooseText(const char* text);
    /** Chooses nothing. */
    void chooseNothing();
    int32_t presentMenu(KT_ViewMan& viewMan, int32_t preselect) override;

    /** The menus shown, each as its item lines. */
    std::vector<std::vector<std::string>> shown;
    /** The item numbers answered. */
    std::vector<int32_t> answers;

    /** The table's items as lines: sub-menus indented under their entry; separators "-";
     *  checked items end in " [x]", checkable ones in " [ ]", disabled ones in " (grey)". */
    static std::vector<std::string> describe(const KT_MenuTable& table);

private:
    struct Step {
        int32_t kind; // 0 nothing, 1 command, 2 text
        int32_t command;
        std::string text;
    };
    std::vector<Step> mSteps;
    size_t mNext = 0;
};

/** The platform's clipboard: a text placed and read back. */
class KT_Clipboard {
public:
    virtual ~KT_Clipboard() = default;
    /** True when the text is now on the clipboard. */
    virtual bool copyText(const std::string& text) = 0;
    /** False when no text could be had (nothing owned it, or it did not answer in time). */
    virtual bool readText(std::string& text) = 0;
};
