#pragma once
/**
 * `KT_View_Palette`: skin type "Palette" (24 x 103), a strip of tool cells. Controls that offer
 * tools (`iPaletteClient`) attach to it, up to eight, each to one palette at a time; the palette
 * shows the shown items of the client in slot 0 (at most 16), one square cell after the other,
 * downwards or (property "Vertical" off) to the right, and hands a click on a cell of kind 1 or 2
 * back to that client with the item's selected state inverted.
 *
 * The skin keeps the attachments as PROPERTY lines "client" naming the client control; reading
 * one attaches that control to the first free slot. The edit menu's "Palette Clients" lists every
 * client control of the tree, ticked when attached here; choosing one toggles it.
 *
 * Lifetime: a client going away detaches itself (`iPaletteClient`'s destructor); the palette
 * going away clears its clients' `mPalette`. The links are plain pointers of one editor's tree,
 * so no state is shared between editors.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Designer/KT_PaletteClient.h"

#include <cstdint>
#include <string>

class KT_View_Palette : public KT_ViewControl, public iPaletteHost {
public:
    static constexpr int32_t kMaxClients = 8;
    static constexpr int32_t kMaxItems = 16;
    /** Items of a client's table read at most (a table without its ending item stops here). */
    static constexpr int32_t kMaxItemsRead = 256;
    /** Edit-menu command of a client item (the client as the item's object). */
    static constexpr int32_t kCmdClient = 16;

    KT_CONTROL_TYPE()

    /** Named "Palette %d"; vertical; no clients. */
    KT_View_Palette(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** Clears the `mPalette` of every client attached here. */
    ~KT_View_Palette() override;

    /** Empties every slot holding `client`; with `attach` puts it into the first free slot,
     *  detaching it from any other palette first (no free slot: it stays detached). */
    virtual void connectClient(iPaletteClient* client, bool attach);
    virtual bool isClientConnected(const iPaletteClient* client) const;
    /** Copies the shown items of the client in slot 0 and gives each its cell; redraws. */
    void rebuildItems() override;
    void detachClient(iPaletteClient* client) override { connectClient(client, false); }

    /** Without a client the press is not taken; else each item of kind 1 or 2 whose cell holds
     *  the point (edges included) is clicked. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** The base's items, then "Palette Clients". */
    bool buildEditMenu(const KT_Point& point, bool show) override;
    void draw(KT_Context& context) override;
    /** The base's lines, then one "client" line per attached client. */
    void appendPropertyLines(std::string& out) override;
    /** "client": attaches the control of that name; other names go to the base. */
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    iPaletteClient* getClient(int32_t slot) const
    {
        return slot >= 0 && slot < kMaxClients ? mClients[slot] : nullptr;
    }
    int32_t getItemCount() const { return mItemCount; }
    const KT_PaletteItem& getItem(int32_t i) const { return mPaletteItems[i]; }
    const KT_Rect& getItemRect(int32_t i) const { return mItemRects[i]; }
    bool isVertical() const { return mVertical; }
    void setVertical(bool vertical) { mVertical = vertical; }

private:
    bool mVertical = true;
    iPaletteClient* mClients[kMaxClients] {};
    KT_PaletteItem mPaletteItems[kMaxItems] {};
    KT_Rect mItemRects[kMaxItems] {};
    int32_t mItemCount = 0;
};
