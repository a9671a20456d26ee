// The NKS controller pages of an export: the audio manager's pages for the current patch laid
// out into the controller-assignment chunk, the same for every plug-in format.
#include "KT_Editor/KT_Base_View_Interface.h"
#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"

#include <vector>

namespace {

/** The first argument of `updateAutomappings`, which the product does not use. */
constexpr int32_t kBaseViewNksFirstCount = 5;

void baseViewNksUnsetSlot(ParameterAssignmetChunk& slot)
{
    slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "unset");
    slot.setBoolProperty(&ParameterAssignmetChunkProperty::AUTONAME, false);
    slot.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, false);
}

} // namespace

void KT_Base_View_Interface::addControllerPages(ControllerAssignmetChunk& chunk)
{
    KT_AudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr) {
        KT_STD::debugPrint("addControllerPages: no audio manager, no pages");
        return;
    }
    std::vector<KT_ControllerLayoutPage> pages;
    audioMan->updateAutomappings(
        kBaseViewNksFirstCount, ControllerAssignmetChunk::kSlotsPerPage, pages);
    for (const KT_ControllerLayoutPage& page : pages) {
        chunk.addPage();
        const int32_t pageIndex = chunk.getPageCount() - 1;
        int32_t slotIndex = 0;
        for (const KT_ControllerLayoutPageSection& section : page.getSections()) {
            bool sectionNamed = false;
            for (const KT_ControllerLayoutParameter& knob : section.getParameters()) {
                if (slotIndex >= ControllerAssignmetChunk::kSlotsPerPage) {
                    KT_STD::debugPrint("page %s: knob %s of section %s left out, the page is full",
                        page.getName().c_str(), knob.getName().c_str(), section.getName().c_str());
                    continue;
                }
                ParameterAssignmetChunk& slot = chunk.getParameter(pageIndex, slotIndex++);
                const ::ParameterInfo* record = knob.getParameter();
                if (record == nullptr || record->hostIndex < 0) {
                    baseViewNksUnsetSlot(slot);
                    KT_STD::debugPrint("added empty controller slot section %s on page %s",
                        section.getName().c_str(), page.getName().c_str());
                    continue;
                }
                slot.setIntProperty(&ParameterAssignmetChunkProperty::ID, record->hostIndex);
                slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, knob.getName());
                // The section is named once, at its first knob: hosts refuse a page whose
                // neighbouring knobs repeat a section name.
                if (!sectionNamed)
                    slot.setStringProperty(
                        &ParameterAssignmetChunkProperty::SECTION, section.getName());
                sectionNamed = true;
                slot.setBoolProperty(&ParameterAssignmetChunkProperty::AUTONAME, false);
                slot.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, false);
                KT_STD::debugPrint("added %s to section %s on page %s", knob.getName().c_str(),
                    section.getName().c_str(), page.getName().c_str());
            }
        }
    }
}
