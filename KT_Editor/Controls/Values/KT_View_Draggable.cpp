#include "KT_Editor/Controls/Values/KT_View_Draggable.h"

#include "KT_Editor/Control/Companions/KT_ControlSearch.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kDragDataTypes[] = { kPortComplex };
constexpr int32_t kCommandTypes[] = { kPortDiscrete };
constexpr KT_PortDefinition kDraggablePorts[] = {
    { 0, "DragData", 1, kDragDataTypes },
    { 1, "Commands", 1, kCommandTypes },
};
constexpr KT_SlotName kDraggableColourSlots[] = { "Background", "Border", "HoverOutline", "", "" };
constexpr KT_SlotName kDraggableGraphicSlots[]
    = { "DragableBackground", "DragableDragging", "DragableHover" };
constexpr KT_ChoiceName kDropTypeNames[]
    = { "unknown", "preset paths", "preset directory", "midi file", "text", "" };

// Which draggable's data is being dragged: shared by every editor of the process.
std::mutex sDragSourceMutex;
const KT_View_Draggable* sDragSource = nullptr;

void setDragSource(const KT_View_Draggable* source)
{
    std::lock_guard<std::mutex> lock(sDragSourceMutex);
    sDragSource = source;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Draggable, "Dragable", 26.f, 12.f, 23, false, "Dragable", true)

const KT_View_Draggable* KT_View_Draggable::dragSource()
{
    std::lock_guard<std::mutex> lock(sDragSourceMutex);
    return sDragSource;
}

KT_View_Draggable::KT_View_Draggable(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
    , mClock(&KT_STD::getTickCount)
{
    setupSlots(0, 2, kDraggablePorts, 0, nullptr, 5, kDraggableColourSlots, 3,
        kDraggableGraphicSlots, true);
    KT_adoptControlType(*this);
}

KT_View_Draggable::~KT_View_Draggable()
{
    // A later control at this address must not be taken for the source of a running drag.
    std::lock_guard<std::mutex> lock(sDragSourceMutex);
    if (sDragSource == this)
        sDragSource = nullptr;
}

void KT_View_Draggable::setClock(std::function<uint32_t()> clock)
{
    mClock = clock ? std::move(clock) : std::function<uint32_t()>(&KT_STD::getTickCount);
}

int32_t KT_View_Draggable::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeInt("DragDrop Type", &mDropType, 0.f,
        float(int32_t(KT_DragDropType::Num) - 1), 0.f, kDropTypeNames);
    array[1] = KT_PropertyDescriptor::makeBool("clickThrough", &mClickThrough, 0.f);
    return 2;
}

void KT_View_Draggable::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && std::strcmp(name, "clickThrough") == 0) {
        mClickThrough = true;
        return;
    }
    KT_ViewControl::setProperty(name, id, value);
}

int32_t KT_View_Draggable::dragDataSize() const
{
    const ParameterInfo* record = getParamInfo(kDragDataPort);
    if (record == nullptr)
        return 0;
    const float maximum = record->maxValue;
    if (!std::isfinite(maximum) || maximum < 0.f || maximum > float(kMaxBlockBytes)) {
        KT_STD::debugPrint(
            "Dragable: data size %g of %s is no usable size", double(maximum), record->shortName);
        return 0;
    }
    return int32_t(maximum);
}

KT_ViewControl* KT_View_Draggable::liveTarget() const
{
    // The target was an earlier sibling at the press; it is used only while it still is one.
    if (mPassThrough.target == nullptr)
        return nullptr;
    for (KT_Tree* node = getPrevSibling(); node != nullptr; node = node->getPrevSibling())
        if (node == mPassThrough.target)
            return mPassThrough.target;
    return nullptr;
}

// ---- mouse ------------------------------------------------------------------------------------

bool KT_View_Draggable::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mPassThrough.enabled = mClickThrough;
    mPassThrough.target = KT_ControlSearch(*this).getControlBelow(point);
    mPassThrough.tracking = false;

    if (isPortBound(kCommandsPort) && (modifiers & kContext) != 0)
        return openCommandMenu(point);

    if (isPortBound(kDragDataPort)) {
        KT_ViewMan* viewMan = editorViewMan();
        KT_View_Interface* vi = viewInterface();
        const ParameterInfo* record = getParamInfo(kDragDataPort);
        if (viewMan != nullptr && vi != nullptr && record != nullptr) {
            const void* data = vi->getParameterValuePointer(record->ParamID);
            const bool movedFar = viewMan->eventRouter().startDrag(
                this, KT_DragDropType(mDropType), dragDataSize(), data);
            // The drag is over: one that ended nowhere must not make later drops look like
            // our own.
            std::lock_guard<std::mutex> lock(sDragSourceMutex);
            if (sDragSource == this)
                sDragSource = nullptr;
            return movedFar;
        }
        return false;
    }
    if (mClickThrough) {
        if (KT_ViewControl* target = liveTarget()) {
            mPassThrough.tracking = target->mouseDown(point, modifiers);
            // The mouse-down may have removed the target: only a sibling still there gets the up.
            if (KT_ViewControl* still = liveTarget())
                still->mouseUp(point, modifiers);
            mPassThrough.tracking = false;
        }
    }
    return false;
}

void KT_View_Draggable::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewControl* target = liveTarget();
    if (target != nullptr && mPassThrough.enabled) {
        target->mouseUp(point, modifiers);
        mPassThrough.tracking = false;
    }
}

void KT_View_Draggable::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    mPassThrough.enabled = mClickThrough;
    mPassThrough.target = KT_ControlSearch(*this).getControlBelow(point);
    if (mPassThrough.enabled && mPassThrough.target != nullptr)
        mPassThrough.target->mouseDoubleClick(point, modifiers);
}

// ---- command menu -----------------------------------------------------------------------------

bool KT_View_Draggable::openCommandMenu(const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* record = getParamInfo(kCommandsPort);
    if (viewMan == nullptr || vi == nullptr || record == nullptr)
        return false;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const float maximum = record->maxValue;
    // A NaN maximum offers nothing; a huge one stops at the last text slot.
    const int32_t count = maximum >= 1.f ? int32_t(std::min(maximum, float(kMaxCommands))) : 0;
    for (int32_t n = 1; n <= count; ++n) {
        const float value = float(n);
        vi->getParameterText(record->ParamID, &value, mCommandTexts[n], sizeof(mCommandTexts[n]));
        mCommandTexts[n][sizeof(mCommandTexts[n]) - 1] = 0;
        viewMan->addMenuItem(0, KT_MenuCommand::pack(kCommandGroup, kCommandBase + n),
            mCommandTexts[n], 0, 0, nullptr);
    }
    return viewMan->showMenu(0);
}

bool KT_View_Draggable::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuOwn && KT_MenuCommand(item->command).group() == kCommandGroup) {
        const int32_t n = KT_MenuCommand(item->command).code() - kCommandBase;
        const ParameterInfo* record = getParamInfo(kCommandsPort);
        KT_View_Interface* vi = viewInterface();
        if (record == nullptr || vi == nullptr || n < 1 || n > kMaxCommands)
            return false;
        const float value = float(n);
        const int32_t parameter = record->ParamID;
        vi->setParameterFromEditor(parameter, &value);
        mQueue.add(UnsetFunctor { vi, parameter }, mClock() + kCommandResetMs);
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_Draggable::UnsetFunctor::operator()() const
{
    const float zero = 0.f;
    viewInterface->setParameterFromEditor(parameter, &zero);
}

void KT_View_Draggable::timer()
{
    mQueue.run(mClock());
}

// ---- drag and drop ----------------------------------------------------------------------------

bool KT_View_Draggable::takesDrop(KT_DragDropType kind) const
{
    // Only running drags (inside this process or from another program over the window), never
    // our own, and only with a block to fill.
    const KT_ViewMan* viewMan = editorViewMan();
    return int32_t(kind) == mDropType && viewMan != nullptr
        && (viewMan->eventRouter().isDragging() || viewMan->eventRouter().isOutsideDrag())
        && dragSource() != this && dragDataSize() > 0;
}

int32_t KT_View_Draggable::dragOver(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind)
{
    mDropHover = int32_t(kind) == mDropType;
    int32_t answer = kDropNone;
    if (takesDrop(kind))
        answer = kDropCopy;
    else if (KT_ViewControl* target = liveTarget(); target != nullptr && mPassThrough.enabled)
        answer = target->dragOver(point, modifiers, kind);
    redrawSelf();
    return answer;
}

void KT_View_Draggable::dragLeave()
{
    mDropHover = false;
    if (KT_ViewControl* target = liveTarget(); target != nullptr && mPassThrough.enabled)
        target->dragLeave();
    redrawSelf();
}

void KT_View_Draggable::dropData(
    const KT_Point& point, uint32_t modifiers, KT_DragDropType kind, int32_t size, const void* data)
{
    if (takesDrop(kind) && size >= 0 && (size == 0 || data != nullptr)) {
        const ParameterInfo* record = getParamInfo(kDragDataPort);
        KT_View_Interface* vi = viewInterface();
        if (record != nullptr && vi != nullptr) {
            // Zeroed, so a shorter drop leaves no stale bytes after its data.
            std::vector<char> block(size_t(dragDataSize()), 0);
            const size_t n = std::min(block.size(), size_t(size));
            if (n > 0)
                std::memcpy(block.data(), data, n);
            vi->setParameterFromEditor(record->ParamID, block.data());
        }
    } else if (int32_t(kind) == mDropType) {
        KT_STD::debugPrint("Dragable: drop of %d bytes refused", size);
    }
    setDragSource(nullptr);
}

bool KT_View_Draggable::getDragData(KT_DragDropType kind, const void*& data, int32_t& size)
{
    setDragSource(this);
    const ParameterInfo* record = getParamInfo(kDragDataPort);
    KT_View_Interface* vi = viewInterface();
    data = record != nullptr && vi != nullptr ? vi->getParameterValuePointer(record->ParamID)
                                              : nullptr;
    size = data != nullptr ? dragDataSize() : 0;
    return true;
}

// ---- drawing ----------------------------------------------------------------------------------

void KT_View_Draggable::draw(KT_Context& context)
{
    if (KT_Graphic* background = getSlotGraphic(kBackgroundGraphic))
        background->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (mDropHover) {
        context.setColourAt(getSlotColour(kHoverOutlineColour), 0.f);
        context.frameRect(
            { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1.f, mBounds.h - 1.f }, 1.f);
    }
}
