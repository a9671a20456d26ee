// The tool palette: cells for the items of an attached client, clicks handed back to it.

#include "KT_Editor/Controls/Designer/KT_View_Palette.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr KT_SlotName kPaletteColours[] = { "Background", "Border", "Highlite", "Text" };
constexpr KT_SlotName kPaletteGraphics[] = { "PaletteBackground", "PaletteMin", "PaletteMax" };
enum { kColourBackground, kColourBorder, kColourHighlite, kColourText };

unsigned lowAddress(const void* p)
{
    return unsigned(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu);
}

void appendf(std::string& out, const char* format, const char* a, int b, const char* c)
{
    char line[256];
    const int n = std::snprintf(line, sizeof line, format, a, b, c);
    if (n > 0)
        out.append(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Palette, "Palette", 24.f, 103.f, 23, false, "Palette", true)

KT_View_Palette::KT_View_Palette(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, 4, kPaletteColours, 3, kPaletteGraphics, false);
    KT_adoptControlType(*this);
}

KT_View_Palette::~KT_View_Palette()
{
    for (iPaletteClient*& client : mClients) {
        if (client != nullptr && client->mPalette == this) {
            KT_STD::debugPrint("disConnect!");
            KT_STD::debugPrint("Palette %X -> NULL", lowAddress(this));
            client->mPalette = nullptr;
        }
        client = nullptr;
    }
}

int32_t KT_View_Palette::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    const int32_t base = KT_ViewControl::getPropertyDescriptors(array);
    array[base] = KT_PropertyDescriptor::makeBool("Vertical", &mVertical, 1.f);
    return base + 1;
}

void KT_View_Palette::connectClient(iPaletteClient* client, bool attach)
{
    if (client == nullptr)
        return;
    for (iPaletteClient*& slot : mClients) {
        if (slot != client)
            continue;
        slot = nullptr;
        KT_STD::debugPrint("disConnect!");
        if (client->mPalette == this) {
            KT_STD::debugPrint("Palette %X -> NULL", lowAddress(this));
            client->mPalette = nullptr;
        }
    }
    if (attach) {
        for (iPaletteClient*& slot : mClients) {
            if (slot != nullptr)
                continue;
            slot = client;
            KT_STD::debugPrint("inConnect! %X", lowAddress(client));
            if (client->mPalette != nullptr && client->mPalette != this) {
                KT_STD::debugPrint("disconnecting");
                client->mPalette->detachClient(client);
            }
            KT_STD::debugPrint("Palette %X", lowAddress(this));
            client->mPalette = this;
            break;
        }
    }
    rebuildItems();
}

bool KT_View_Palette::isClientConnected(const iPaletteClient* client) const
{
    if (client == nullptr)
        return false;
    for (const iPaletteClient* slot : mClients)
        if (slot == client)
            return true;
    return false;
}

void KT_View_Palette::rebuildItems()
{
    iPaletteClient* client = mClients[0];
    if (client == nullptr) {
        // The cells of a client that left would still take clicks.
        mItemCount = 0;
        redrawSelf();
        return;
    }
    mItemCount = 0;
    const KT_Rect& b = getBounds();
    KT_Rect cell = mVertical ? KT_Rect { b.x, b.y, b.w, b.w } : KT_Rect { b.x, b.y, b.h, b.h };
    const KT_PaletteItem* items = client->getPaletteItems();
    for (int32_t i = 0; items != nullptr && i < kMaxItemsRead && items[i].id != 0; ++i) {
        if (items[i].visible == 0)
            continue;
        if (mItemCount >= kMaxItems)
            break;
        KT_PaletteItem& copy = mPaletteItems[mItemCount];
        copy = items[i];
        // The client's texts may lack their terminator.
        copy.label[sizeof copy.label - 1] = '\0';
        copy.name[sizeof copy.name - 1] = '\0';
        mItemRects[mItemCount] = cell;
        ++mItemCount;
        if (mVertical)
            cell.y += cell.h;
        else
            cell.x += cell.w;
    }
    redrawSelf();
}

void KT_View_Palette::draw(KT_Context& context)
{
    rebuildItems();
    const KT_Rect& b = getBounds();
    if (KT_Graphic* background = getSlotGraphic(0))
        background->drawDefault(&context, b);
    if (KT_NamedColour* colour = getSlotColour(kColourBackground)) {
        context.setPaint(colour);
        context.fillRect(b);
    }
    if (KT_NamedColour* colour = getSlotColour(kColourBorder)) {
        context.setPaint(colour);
        context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 1.f);
    }
    KT_NamedColour* highlite = getSlotColour(kColourHighlite);
    KT_NamedColour* text = getSlotColour(kColourText);
    for (int32_t i = 0; i < mItemCount; ++i) {
        if (mPaletteItems[i].selected != 0 && highlite != nullptr) {
            context.setPaint(highlite);
            context.fillRect(mItemRects[i]);
        }
        if (text != nullptr) {
            context.setFontSize(8.f);
            context.setPaint(text);
            context.drawText(mPaletteItems[i].label, mItemRects[i], 1, 1);
        }
    }
}

bool KT_View_Palette::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    iPaletteClient* client = mClients[0];
    if (client == nullptr)
        return false;
    // A click may make the client rebuild the items: clicks go out from a copy.
    int32_t ids[kMaxItems];
    bool states[kMaxItems];
    int32_t hits = 0;
    for (int32_t i = 0; i < mItemCount; ++i) {
        const KT_PaletteItem& item = mPaletteItems[i];
        if ((item.kind == 1 || item.kind == 2) && mItemRects[i].contains(point)) {
            ids[hits] = item.id;
            states[hits] = item.selected == 0;
            ++hits;
        }
    }
    for (int32_t i = 0; i < hits && mClients[0] == client; ++i)
        client->paletteItemClicked(ids[i], states[i]);
    return true;
}

bool KT_View_Palette::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    const int32_t menu = viewMan->addSubMenu(0, "Palette Clients", 0, false);
    int32_t visited = 0;
    int32_t found = 0;
    // Pre-order walk with an explicit stack of next siblings: deep trees cost no call depth.
    std::vector<KT_Tree*> pending;
    if (KT_ViewControl* root = viewMan->getRootControl())
        pending.push_back(root);
    while (!pending.empty()) {
        KT_Tree* node = pending.back();
        pending.pop_back();
        if (node->getNextSibling() != nullptr)
            pending.push_back(node->getNextSibling());
        auto* control = dynamic_cast<KT_ViewControl*>(node);
        if (control == nullptr)
            continue;
        ++visited;
        if (control->isDisposed())
            continue;
        if (node->getFirstChild() != nullptr)
            pending.push_back(node->getFirstChild());
        if (auto* client = dynamic_cast<iPaletteClient*>(control)) {
            ++found;
            viewMan->addMenuItem(menu, kCmdClient, control->getName(), 0,
                kMenuCopiedText | kMenuCheckable
                    | (client->mPalette == this ? uint32_t(kMenuChecked) : 0u),
                control);
        }
    }
    if (!show)
        return true;
    const bool answer = viewMan->showMenu(0);
    KT_STD::debugPrint(
        "Palette_MenuMaker visitied %d controls, found %d Palettes", int(visited), int(found));
    return answer;
}

bool KT_View_Palette::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0)
        return true;
    if (menuId == KT_ViewMan::kMenuEdit && item != nullptr && item->command == kCmdClient) {
        // The item's object is a control the walk found; it is checked again, as a control.
        auto* control = static_cast<KT_ViewControl*>(const_cast<void*>(item->object));
        if (auto* client = dynamic_cast<iPaletteClient*>(control))
            connectClient(client, !isClientConnected(client));
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_Palette::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    for (int32_t i = 0; i < kMaxClients; ++i) {
        auto* control = dynamic_cast<KT_ViewControl*>(mClients[i]);
        if (control == nullptr)
            continue;
        appendf(out, "\nPROPERTY control='%s' name='client' id='%d' value='%s'", getName(), int(i),
            control->getName());
        KT_STD::debugPrint("Name %d %s", int(i), control->getName());
    }
}

void KT_View_Palette::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && std::strcmp(name, "client") == 0 && value != nullptr) {
        KT_ViewMan* viewMan = getViewMan();
        KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
        // Lookups take names of 3 characters or more; a shorter one names no control.
        KT_ViewControl* control
            = root != nullptr && std::strlen(value) >= 3 ? findControlByName(root, value) : nullptr;
        if (control != nullptr) {
            if (auto* client = dynamic_cast<iPaletteClient*>(control))
                connectClient(client, true);
            else
                KT_STD::debugPrint(
                    "NULL -> iPaletteClient* client = dynamic_cast<iPaletteClient*>( inClient );");
            return;
        }
    }
    KT_ViewControl::setProperty(name, id, value);
}
