#include "KantilFrame/AudioMan/KT_ControllerPages.h"

#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"

#include <vector>

namespace {

/** The first argument of `updateAutomappings`, which the product does not use. */
constexpr int32_t kControllerPagesFirstCount = 5;

void controllerPagesUnsetSlot(ParameterAssignmetChunk& slot)
{
    slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "unset");
    slot.setBoolProperty(&ParameterAssignmetChunkProperty::AUTONAME, false);
    slot.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, false);
}

} // namespace

int32_t fillControllerPages(KT_AudioMan& audioMan, ControllerAssignmetChunk& chunk)
{
    std::vector<KT_ControllerLayoutPage> pages;
    audioMan.updateAutomappings(
        kControllerPagesFirstCount, ControllerAssignmetChunk::kSlotsPerPage, pages);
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
                    controllerPagesUnsetSlot(slot);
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
    return int32_t(pages.size());
}
