#pragma once
/**
 * What a control adds to its bases to offer tools to a tool palette: its items (a table ended by
 * an item with id 0) and the answer to a click on one. The palette side is `iPaletteHost`; a
 * client belongs to at most one palette, and its destructor detaches it.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_Graphic;
class iPaletteClient;

/** One tool of a palette. */
struct KT_PaletteItem {
    /** Four characters packed with the first in the highest byte; 0 ends a table. */
    int32_t id = 0;
    char label[32] {};
    char name[32] {};
    uint8_t visible = 0;
    uint8_t enabled = 0;
    uint8_t selected = 0;
    /** 1 a switch, 2 one of a choice. */
    int32_t kind = 0;
    const KT_Graphic* picture = nullptr;
};

/** The palette as its clients see it. */
class iPaletteHost {
public:
    /** Lets go of `client` (the palette clears the client's `mPalette`). */
    virtual void detachClient(iPaletteClient* client) = 0;
    /** Reads the items of its clients again. */
    virtual void rebuildItems() = 0;

protected:
    ~iPaletteHost() = default;
};

class iPaletteClient {
public:
    virtual ~iPaletteClient()
    {
        if (mPalette != nullptr)
            mPalette->detachClient(this);
    }
    /** The client's items, ended by an item with id 0. */
    virtual const KT_PaletteItem* getPaletteItems() = 0;
    /** The item `id` was clicked; `selected` is its new state. */
    virtual void paletteItemClicked(int32_t id, bool selected) = 0;

    /** The items changed: the attached palette (if any) reads them again. */
    void paletteChanged()
    {
        if (mPalette != nullptr)
            mPalette->rebuildItems();
    }

    /** The palette this client is attached to; kept by the palette. */
    iPaletteHost* mPalette = nullptr;

protected:
    iPaletteClient() = default;
    iPaletteClient(const iPaletteClient&) = delete;
    iPaletteClient& operator=(const iPaletteClient&) = delete;
};
